// The editor's key map of the function keys, and the key codes and exit
// codes it is built on: the values are those the key reader delivers and
// the editor's callers test.

#include "console/keys.h"
#include "document/MODBUF.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace editkeys_test {

namespace {

TEST(KeyCodes, AreMinusTheExtendedKeyCodes) {
  const struct {
    int key, code;
  } cases[] = {
      {kKeyF1, -59},        {kKeyF8, -66},        {kKeyF10, -68},      {kKeyShiftF1, -84},
      {kKeyShiftF10, -93},  {kKeyCtrlF1, -94},    {kKeyCtrlF10, -103}, {kKeyAltF1, -104},
      {kKeyAltF10, -113},   {kKeyF11, -133},      {kKeyF12, -134},     {kKeyShiftF11, -135},
      {kKeyShiftF12, -136}, {kKeyCtrlF11, -137},  {kKeyCtrlF12, -138}, {kKeyAltF11, -139},
      {kKeyAltF12, -140},   {kKeyHome, -71},      {kKeyUp, -72},       {kKeyPgUp, -73},
      {kKeyLeft, -75},      {kKeyRight, -77},     {kKeyEnd, -79},      {kKeyDown, -80},
      {kKeyPgDn, -81},      {kKeyIns, -82},       {kKeyDel, -83},      {kKeyCtrlLeft, -115},
      {kKeyCtrlRight, -116}, {kKeyCtrlEnd, -117}, {kKeyCtrlPgDn, -118}, {kKeyCtrlHome, -119},
      {kKeyCtrlPgUp, -132}, {kKeyCtrlUp, -141},   {kKeyCtrlDown, -145}, {kKeyShiftTab, -15},
      {kKeyCtrlTab, -148},  {kKeyAltK, -37},      {kKeyAltG, -34},     {kKeyAltV, -47},
      {kKeyAltY, -21},      {kKeyAltU, -22},      {kKeyAltW, -17},     {kKeyAltM, -50},
      {kKeyEnter, 10},      {kKeyEsc, 27},        {kKeyTab, 9},        {kKeyBackspace, 8},
  };
  for (const auto& c : cases) EXPECT_EQ(c.key, c.code);
  // The editor's exit codes are the scan codes of F8, F9, F10, Ctrl+F10
  // and Alt+F10.
  EXPECT_EQ(kEditSave, 66);
  EXPECT_EQ(kEditAbandon, 67);
  EXPECT_EQ(kEditEnd, 68);
  EXPECT_EQ(kEditCopyPrevious, 103);
  EXPECT_EQ(kEditModifyPrevious, 113);
}

// The name of a function key worked out from its code.
std::string nameOf(int key) {
  const int scan = -key;
  const char* const big[] = {"F11", "F12", "Shift+F11", "Shift+F12", "Ctrl+F11", "Ctrl+F12", "Alt+F11", "Alt+F12"};
  if (scan >= 133 && scan <= 140) return big[scan - 133];
  if (scan >= 59 && scan <= 68) return "F" + std::to_string(scan - 58);
  if (scan >= 84 && scan <= 93) return "Shift+F" + std::to_string(scan - 83);
  if (scan >= 94 && scan <= 103) return "Ctrl+F" + std::to_string(scan - 93);
  if (scan >= 104 && scan <= 113) return "Alt+F" + std::to_string(scan - 103);
  return "?";
}

TEST(EditorKeyMap, EachFunctionKeyHasItsCommand) {
  using C = EditCommand;
  const struct {
    int key;
    C command;
  } cases[] = {
      {kKeyF1, C::Help},
      {kKeyShiftF1, C::Help},
      {kKeyCtrlF1, C::Help},
      {kKeyF2, C::IndexCopy},
      {kKeyCtrlF2, C::IndexCopyHere},
      {kKeyShiftF2, C::IndexBrowseCopy},
      {kKeyF3, C::Mask},
      {kKeyShiftF3, C::Mask},
      {kKeyCtrlF3, C::Mask},
      {kKeyAltF3, C::Mask},
      {kKeyF4, C::PreviousField},
      {kKeyF5, C::NextField},
      {kKeyShiftF4, C::NewFieldBefore},
      {kKeyShiftF5, C::NewFieldAfter},
      {kKeyShiftF6, C::NewSubfield},
      {kKeyCtrlF5, C::DuplicateField},
      {kKeyF6, C::Paste},
      {kKeyF7, C::ExtendBlock},
      {kKeyShiftF7, C::CopyBlock},
      {kKeyCtrlF7, C::CutBlock},
      {kKeyShiftF12, C::MarkAndMove},
      {kKeyF8, C::Save},
      {kKeyShiftF8, C::Save},
      {kKeyF9, C::Abandon},
      {kKeyF10, C::End},
      {kKeyCtrlF10, C::CopyPrevious},
      {kKeyAltF10, C::ModifyPrevious},
      {kKeyCtrlF4, C::Test},
      {kKeyCtrlF6, C::CopyDocument},
      {kKeyCtrlF8, C::OrderSwitch},
      {kKeyAltF4, C::TestSwitch},
      {kKeyAltF1, C::KeyBufferList},
      {kKeyAltF2, C::ReadKeyBuffers},
      {kKeyAltF8, C::WriteKeyBuffers},
      {kKeyAltF6, C::PasteKeyBuffer},
      {kKeyAltF7, C::CopyToKeyBuffer},
      {kKeyAltF5, C::RenameField},
      {kKeyAltF9, C::DuplicateCheck},
      {kKeyF11, C::Find},
      {kKeyCtrlF11, C::Find},
      {kKeyShiftF11, C::Find},
      {kKeyAltF11, C::Find},
      {kKeyF12, C::NameWord},
  };
  std::set<int> mapped;
  for (const auto& c : cases) {
    SCOPED_TRACE(nameOf(c.key));
    const EditKey* k = editKeyFor(c.key);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->command, c.command);
    EXPECT_EQ(k->name, nameOf(c.key));
    mapped.insert(c.key);
  }
  // Every entry is one of those, each key once; the other function keys
  // (the record-loading keys among them, served before the map) and any
  // other key have no command.
  EXPECT_EQ(kEditKeyCount, static_cast<int>(mapped.size()));
  for (int scan : {92, 93, 102, 138, 140}) EXPECT_EQ(editKeyFor(-scan), nullptr) << nameOf(-scan);
  for (int key : {kKeyEnter, kKeyEsc, int{'a'}, kKeyUp, kKeyAltK}) EXPECT_EQ(editKeyFor(key), nullptr) << key;
}

// The key bar of the editor and macro playback name a command by its
// first key.
TEST(EditorKeyMap, TheFirstKeyOfACommandIsItsPlainFunctionKey) {
  const struct {
    EditCommand command;
    int key;
    const char* name;
  } cases[] = {
      {EditCommand::IndexCopy, kKeyF2, "F2"},   {EditCommand::PreviousField, kKeyF4, "F4"},
      {EditCommand::NextField, kKeyF5, "F5"},   {EditCommand::Paste, kKeyF6, "F6"},
      {EditCommand::Save, kKeyF8, "F8"},        {EditCommand::Abandon, kKeyF9, "F9"},
      {EditCommand::Help, kKeyF1, "F1"},        {EditCommand::Mask, kKeyF3, "F3"},
      {EditCommand::Find, kKeyF11, "F11"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editKeyOf(c.command).key, c.key) << c.name;
    EXPECT_STREQ(editKeyOf(c.command).name, c.name);
  }
}

}  // namespace

}  // namespace editkeys_test
