// Function-key bars and menus.
#include "console/MENU.h"

#include "console/DOS-EKR.h"
#include "console/mazovia.h"

int MENwskI = 0;
int DATjak = -1;
int wsklic = 0;
int wskmen2 = 0;

int MENUsep(const char* title, int with_help, int with_end) {
  CLREKRj(20, 25);
  EKRpri1(2000, "============================#x===========================");
  EKRpri2(2031, title);
  if (with_help) EKRpriNR(2200, "F1", " HELP ", 1);
  if (with_end) EKRpriNR(2270, "F10", MZ(" KOŃCZ"), 1);
  return 0;
}
