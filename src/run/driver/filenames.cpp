// The name of the input deck and the names of the output files made from it.
#include "run/driver/filenames.hpp"

#include "run/constants.hpp"
#include "run/records.hpp"
#include "run/units.hpp"

// The input file name: the first command-line argument, or one line typed at the prompt.
void file_name_specification(int argc, char **argv, std::string &INFILE) {
  if (argc >= 2) {
    INFILE = argv[1];
  } else {
    rec(NTERM, "(A)", " ");
    rec(NTERM, "(A)", "  Please enter the name of the input file.");
    std::string line;
    if (!uget(NKEYB, line)) start_fatal("no input file name: the terminal input has ended");
    INFILE = line;
  }
  if (INFILE.size() > 256) INFILE.resize(256);
  while (!INFILE.empty() && INFILE.back() == ' ') INFILE.pop_back();
}

// Output names, beside the deck: the deck's name less its last extension (the text from
// the last point of the name after the last "/"), then a point and the extension; a name
// without a point gets the point and the extension appended. Points that open the name
// (".deck") start no extension. Two decks whose names differ anywhere before their last
// extension never share an output file.
std::string output_name(const std::string &INFILE, const char *ext) {
  const std::size_t slash = INFILE.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t first = INFILE.find_first_not_of('.', base);
  const std::size_t k = INFILE.rfind('.');
  const bool has_ext = first != std::string::npos && k != std::string::npos && k > first;
  return (has_ext ? INFILE.substr(0, k) : INFILE) + "." + ext;
}
