// The run of TEVA, KALO and FEQ over their databases (SHELL.h).
#include <cstdint>

#include "console/DOS-EKR.h"
#include "console/MENU.h"
#include "console/START.h"
#include "document/COMPR1.h"
#include "document/MODBUF.h"
#include "programs/qelshell/SHELL.h"
#include "storage/BLADY.h"

int WYKONprog(const ShellProgram& program, int argc, char** argv) {
  if (const int started = STARTprog(*program.start, argc, argv); started != kStartGoOn) return started;
  EKRdlw = 80;
  for (auto& b : BufRob) b[0] = 0;
  PTRppB = new uint16_t[20000]();
  if (program.prepare) {
    if (const int ended = program.prepare(); ended != 0) {
      STARTkon();
      CLREKR0();
      delete[] PTRppB;
      PTRppB = nullptr;
      return ended;
    }
  }
  int code = 0;
  baz0 = 0;
  for (;;) {
    MACnrI = 0;
    if (program.clearIndexModes) {
      MENwskI1 = 0;
      MENwskI = 0;
    }
    const int r = program.entry();
    if (r == -1) break;
    code = r;
    if ((program.oneDatabaseEndsAlways || !Has[0]) && baz0 == 1) break;
    baz0 = 2;
  }
  if (program.finish) program.finish();
  STARTkon();
  CLREKR0();
  GOTOXY2(0x3000);
  delete[] PTRppB;
  PTRppB = nullptr;
  // A run in which a write failed (said) does not end with 0.
  return BLAwewyKod(code);
}
