// The name of the input deck and the names of the output files made from it.
#pragma once
#include <string>

// INFILE: the first command-line argument (further ones are ignored), or one line typed
// at the terminal prompt; cut to 256 characters, trailing blanks removed.
void file_name_specification(int argc, char **argv, std::string &INFILE);
// The output file beside the deck: the deck's name less its last extension, then "." and
// the extension (case.v2.in -> case.v2.out, plain -> plain.out, runs.v1/plain ->
// runs.v1/plain.out).
std::string output_name(const std::string &INFILE, const char *ext);
