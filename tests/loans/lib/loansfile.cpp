#include "loansfile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/idcoding.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"

namespace loanstest {

namespace {

// The tests' today (2024-03-05) as a day number.
constexpr int32_t kToday = 11752;

void ident(const std::string& text, uint8_t* key32) {
  const std::string t = text + '\xFD';
  loans::KLUbud(reinterpret_cast<const uint8_t*>(t.data()), key32, 0);
}

// In the child: 0, or the step that failed.
int fill(const std::string& books, int count) {
  std::snprintf(NAZbaz, sizeof NAZbaz, "%s", books.c_str());
  wskop3 = 0;
  loans::JOXopc = {};
  // Loan dates typed by hand (option DATjox): the past loans' visits are
  // kept on their own days.
  loans::JOXopc.datjox = 1;
  loanstest::codeIdentifiersAs(-1);
  loans::WYKON2b();
  loans::WYKON2c();
  int32_t h = 0;
  if (MAKEX(loans::JOXnaz(), loans::kJoxPage) != ST_OK || OPENX(loans::JOXnaz(), 'W', &h) != ST_OK) return 2;
  loans::FDjox = h;
  if (loans::MAKEind() != 0) return 3;
  if (CLOSEX(h) != ST_OK) return 4;
  loans::FDjox = 0;
  if (loans::OTWbazw(loans::JOXnaz(), 'R') != 0) return 5;
  // The entries of each loan as the lending writes them (its images and
  // index calls), all in one write window: a window per loan would sync
  // the file hundreds of times.
  if (loans::OTWbazRw('w') != 0) return 6;
  for (int i = 0; i < count; ++i) {
    std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
    ident("B" + std::to_string(i), loans::PTRsygWL);
    ident("R" + std::to_string(i % 7), loans::PTRideWL);
    loans::LoanBlock b;
    b.day = kToday - count + i;
    b.period = 30;
    loans::ustBlokWL(b);
    loans::MOVstrWP();
    loans::MOVstrWS();
    loans::MOVstrWO();
    if (loans::INDadde("lw", 1 + i % 7, 1) != 0 || loans::INDadde("pw", 1 + i, 1) != 0 ||
        loans::INDadde("st", 1 + i, 1) != 0 || loans::INDadde("so", 1, 1) != 0)
      return 7;
  }
  if (loans::OTWbazRw('r') != 0) return 8;
  return loans::ZAMjox() == 0 ? 0 : 9;
}

int g_kill = 0;
int g_writes = 0;
bool g_syncs = false;

int killAtWrite(plat::FileOp op, int, uint32_t, uint32_t*) {
  const bool step = op == plat::FileOp::Write || (g_syncs && op == plat::FileOp::Sync);
  if (step && ++g_writes == g_kill) raise(SIGKILL);
  return 0;
}

// In the child, the loans file open as deskChild opens it: 0 done, else
// the step that failed.
int operation(char op, int kill, bool syncs) {
  if (op == 'W') {
    std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
    ident("B9", loans::PTRsygWL);
    ident("R1", loans::PTRideWL);
    loans::LoanBlock b;
    b.day = kToday;
    b.period = 30;
    loans::ustBlokWL(b);
    loans::nrdok[0] = 10;
    loans::nrdok[1] = 2;
  } else {
    std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
    ident("B1", loans::PTRsygWL);
    int32_t ref = 0;
    if (loans::INDget("lw", &ref, 'E') != 0) return 3;
    loans::MOVstrWP();
    loans::nrdok[0] = 2;
    loans::nrdok[1] = ref;
  }
  g_kill = kill;
  g_writes = 0;
  g_syncs = syncs;
  if (kill > 0) plat::set_fault_injector(killAtWrite);
  const int rc = op == 'W' ? loans::WPIindW() : loans::SKRindW();
  plat::set_fault_injector(nullptr);
  if (rc != 0) return 4;
  return loans::ZAMjox() == 0 ? 0 : 5;
}

}  // namespace

int deskChild(const std::string& books, const std::function<int()>& work) {
  const pid_t p = fork();
  if (p < 0) return -1;
  if (p == 0) {
    setenv("QEL_CONSOLE", "headless", 1);
    setenv("QEL_SCREEN", "/dev/null", 1);
    setenv("QEL_CLOCK", "2024-03-05 09:07:45", 1);
    unsetenv("QEL_KEYS");
    std::snprintf(NAZbaz, sizeof NAZbaz, "%s", books.c_str());
    wskop3 = 0x40;
    loans::JOXopc = {};
    loanstest::codeIdentifiersAs(-1);
    loans::WYKON2b();
    loans::WYKON2c();
    if (loans::OTWbazw(loans::JOXnaz(), 'R') != 0) _exit(2);
    _exit(work());
  }
  int status = 0;
  if (waitpid(p, &status, 0) != p) return -1;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return 1;
  if (!WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 0 ? 0 : -WEXITSTATUS(status);
}

int deskOperation(const std::string& books, char op, int kill, bool syncs) {
  return deskChild(books, [=] { return operation(op, kill, syncs); });
}

std::string makeLoansFile(const std::string& books, int count) {
  const pid_t p = fork();
  if (p < 0) return "fork";
  if (p == 0) {
    // The child's own console: headless, no keys (a message would end it),
    // the tests' clock.
    setenv("QEL_CONSOLE", "headless", 1);
    setenv("QEL_SCREEN", "/dev/null", 1);
    setenv("QEL_CLOCK", "2024-03-05 09:07:45", 1);
    unsetenv("QEL_KEYS");
    _exit(fill(books, count));
  }
  int status = 0;
  if (waitpid(p, &status, 0) != p) return "wait";
  if (!WIFEXITED(status)) return "the child was stopped";
  if (WEXITSTATUS(status) != 0) return "step " + std::to_string(WEXITSTATUS(status));
  return "";
}

}  // namespace loanstest
