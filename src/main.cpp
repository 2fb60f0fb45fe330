// docbase: turns a folder of UTF-8 texts into a linked document base.
// The command line and the run are the driver's; this file only readies
// the standard streams.
#include "driver/command_line.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // Every line is written with its CR LF already: the C runtime must not
  // add a CR of its own.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  return docbase::RunFromCommandLine(argc, argv);
}
