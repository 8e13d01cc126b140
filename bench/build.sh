# The bench program of this tree (bench/zelk_bench.cpp against the program's library,
# Release) into $BUILD/zelk_bench. Sourced by the bench scripts, with ROOT and BUILD set;
# JOBS compile jobs (default 2).
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZELK_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "${JOBS:-2}" --target zelkcore >/dev/null
g++ -std=c++20 -O3 -DNDEBUG -ffp-contract=off -fopenmp -I "$ROOT/src" \
    "$ROOT/bench/zelk_bench.cpp" "$BUILD/libzelkcore.a" -o "$BUILD/zelk_bench"
