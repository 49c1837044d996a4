// LOMB: replaces one text by another in every line of a file, in place.
//
//   LOMB [file [old [new]]]
// The lines are rewritten with CR LF ends; the new content goes to a
// temporary file beside the file, which replaces it once it is complete.
#include <string>

#include "platform/dospath.h"
#include "print/tools/common/printtools.h"

namespace {
constexpr size_t kMaxLine = 9999;
}

int main(int argc, char** argv) {
  using namespace ptools;
  CatchStops();
  Say("\nZamienianie tekstu - %s\n", "Wer.01");
  std::string file = PathCompletion(argc > 1 ? argv[1] : "XXXXX.YYY");
  std::string old_text = argc > 2 ? argv[2] : "";
  std::string new_text = argc > 3 ? argv[3] : "";
  std::string temp = plat::dir_part(file) + "AXAXAX.ZZZ";
  temp = PathCompletion(temp);

  InFile in;
  OpenInputOrStop(in, file);
  DiscardAtExit(temp);
  OutFile out;
  OpenOutputOrStop(out, temp);

  int32_t number = 0;
  bool more = true;
  std::string line;
  while (more) {
    ++number;
    more = ReadInputLine(in, line, kMaxLine, number);
    if (number == 1 || number % 100 == 0) Say("*");

    if (old_text.empty()) {
      line.insert(0, new_text);
    } else {
      size_t pos = 0;
      while ((pos = line.find(old_text, pos)) != std::string::npos) {
        line.replace(pos, old_text.size(), new_text);
        pos += new_text.size();
        if (line.size() > kMaxLine) break;
      }
    }
    if (line.size() > kMaxLine) {
      Say("\nza dluga linia po zmianie, nl:%d", number);
      FatalStop(15);
    }
    out.write(line);
    ByteOutput(out, '\r');
    ByteOutput(out, '\n');
  }
  Say("\n");
  in.close();
  out.close();
  if (!ReplaceFile(temp, file)) {
    Say("\nNie mozna otworzyc zbioru wejsciowego: %s", file.c_str());
    FatalStop(10);
  }
  return EndCode(0);
}
