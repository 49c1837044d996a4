// Screen layouts shared by the loans programs: the title screen, the main
// menus of JOX and LAX, the boxed sub-menus of JOX, and the key bars on
// rows 20 to 22.  They only draw; the operations that call them read the
// keys.  All return 0.
#pragma once

#include "console/MENU.h"

namespace loans {

// The chosen list entry's name, shown by the main menus, is the core's
// NAZzew (console/MENU.h); the choice of the database-list entry sets it.
// Main-menu items barred by the list entry: 1 operator's help, 2 user's
// help, 4 the desk, 8 browsing; set by the list entry.
extern int wskmen0;
// The side of the books panel (0 left, 1 right) and restricted access
// (nonzero): set by the desk's start and the password check.
extern int LewPra;
extern int NIEczyt;

int MENUn();
int MENU1();
int MENU1lax();
int MENU2x(int h);
int MENU2a();
int MENU2b();
int MENU2c();
int MENU2f();

int MENUsep3();
int MENUsep2(const char* title);
int MENUsep1(const char* title);
int MENUsep(const char* title);

int MENU01();
int MENU03();
int MENU18();
int MENU21();
int MENU22();
int MENUlax(int hint);
int MENUusW1();
int MENUusW2();
int MENUusW3(int level);

}  // namespace loans
