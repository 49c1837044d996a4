// Names of the keys as the key reader (getzn, console/DOS-GET.h) gives
// them, and of the document editor's exit codes.
//
// A key is a KeyCode: a character key gives its byte (> 0, in the memory
// code page); a special key gives minus its PC extended key code (its
// "scan code").  Where a procedure is handed the scan code itself (the
// editor's ESCAPEM and KLFUNM), scanOf(kKey...) names it.
//
// The editor's exit codes are the scan codes of the keys that end an edit
// that way (F8 saves: 66), and the screens around the editor test them by
// these names.  Which key does what in the editor is its key map,
// document/MODBUF.h; the key bar and macro playback take the editor's keys
// from there.
#pragma once

// ---- character keys
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 10;  // 13 from the console is turned into 10
constexpr int kKeyEsc = 27;
// Delivered when the console failed while reading the second byte of an
// extended key (and named ESCA in key scripts).
constexpr int kKeyReadError = 28;

// ---- function keys
constexpr int kKeyF1 = -59, kKeyF2 = -60, kKeyF3 = -61, kKeyF4 = -62, kKeyF5 = -63,
              kKeyF6 = -64, kKeyF7 = -65, kKeyF8 = -66, kKeyF9 = -67, kKeyF10 = -68;
constexpr int kKeyShiftF1 = -84, kKeyShiftF2 = -85, kKeyShiftF3 = -86, kKeyShiftF4 = -87,
              kKeyShiftF5 = -88, kKeyShiftF6 = -89, kKeyShiftF7 = -90, kKeyShiftF8 = -91,
              kKeyShiftF9 = -92, kKeyShiftF10 = -93;
constexpr int kKeyCtrlF1 = -94, kKeyCtrlF2 = -95, kKeyCtrlF3 = -96, kKeyCtrlF4 = -97,
              kKeyCtrlF5 = -98, kKeyCtrlF6 = -99, kKeyCtrlF7 = -100, kKeyCtrlF8 = -101,
              kKeyCtrlF9 = -102, kKeyCtrlF10 = -103;
constexpr int kKeyAltF1 = -104, kKeyAltF2 = -105, kKeyAltF3 = -106, kKeyAltF4 = -107,
              kKeyAltF5 = -108, kKeyAltF6 = -109, kKeyAltF7 = -110, kKeyAltF8 = -111,
              kKeyAltF9 = -112, kKeyAltF10 = -113;
constexpr int kKeyF11 = -133, kKeyF12 = -134, kKeyShiftF11 = -135, kKeyShiftF12 = -136,
              kKeyCtrlF11 = -137, kKeyCtrlF12 = -138, kKeyAltF11 = -139, kKeyAltF12 = -140;

// ---- cursor and editing keys
constexpr int kKeyHome = -71, kKeyUp = -72, kKeyPgUp = -73, kKeyLeft = -75, kKeyRight = -77,
              kKeyEnd = -79, kKeyDown = -80, kKeyPgDn = -81, kKeyIns = -82, kKeyDel = -83;
constexpr int kKeyCtrlLeft = -115, kKeyCtrlRight = -116, kKeyCtrlEnd = -117, kKeyCtrlPgDn = -118,
              kKeyCtrlHome = -119, kKeyCtrlPgUp = -132, kKeyCtrlUp = -141, kKeyCtrlDown = -145;
constexpr int kKeyShiftTab = -15, kKeyCtrlTab = -148;
constexpr int kKeyAltHome = -151;
constexpr int kKeyAltEnter = -28;
constexpr int kKeyAltSlash = -53;
// Alt+1 .. Alt+9, Alt+0: -120 .. -129.
constexpr int kKeyAlt1 = -120, kKeyAlt0 = -129;

// ---- Alt + letter: minus the letter key's scan code.  The nine Alt
// letters that type Polish letters (A, C, E, L, N, O, S, X, Z) never reach
// the programs as such and have no name here.
constexpr int kKeyAltQ = -16, kKeyAltW = -17, kKeyAltR = -19, kKeyAltT = -20, kKeyAltY = -21,
              kKeyAltU = -22, kKeyAltI = -23, kKeyAltP = -25;
constexpr int kKeyAltD = -32, kKeyAltF = -33, kKeyAltG = -34, kKeyAltH = -35, kKeyAltJ = -36,
              kKeyAltK = -37;
constexpr int kKeyAltV = -47, kKeyAltB = -48, kKeyAltM = -50;

// The scan code of a special key, as ESCAPEM and KLFUNM are handed it.
constexpr int scanOf(int key) { return -key; }

// ---- exit codes of the document editor (MODBUF)
constexpr int kEditSave = scanOf(kKeyF8);              // 66: save the document
constexpr int kEditAbandon = scanOf(kKeyF9);           // 67: abandon it
constexpr int kEditEnd = scanOf(kKeyF10);              // 68: end editing, back to the menu
constexpr int kEditCopyPrevious = scanOf(kKeyCtrlF10);   // 103: copy the document entered before
constexpr int kEditModifyPrevious = scanOf(kKeyAltF10);  // 113: modify the document entered before
