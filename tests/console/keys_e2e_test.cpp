// The key reader, key scripts, macros and the line editor, driven through
// the test program conprobe on the headless console.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"

namespace keys_e2e_test {

namespace {

// What one run of conprobe left behind: its standard output cut into lines for comparison, and the
// whole result for checks of the screen, colours and cursor.
struct Probe {
  int exit_code;
  std::vector<std::string> lines;
  qeltest::RunResult result;
};

// Runs conprobe once in the sandbox with the given arguments and feeds it keys. In the key
// notation a blank only separates keys, so a typed space has to be written \Spac; \Ente is Enter
// and \F0 is F10. A program that still wants a key when the text is used up ends with exit code
// 86. A test expecting 0 must therefore supply every key that is read, and a test of a screen in
// mid-dialog leaves the last key out on purpose.
Probe probe(qeltest::Sandbox& box, const std::vector<std::string>& args, const std::string& keys,
          const std::vector<std::pair<std::string, std::string>>& env = {}) {
  qeltest::RunOptions options;
  options.env = env;
  Probe r;
  r.result = box.run("conprobe", args, keys, options);
  r.exit_code = r.result.exit_code;
  std::istringstream in(r.result.out);
  // getline drops the line ends and gives no empty piece after the last one, so the expected lists
  // need no closing empty string.
  for (std::string line; std::getline(in, line);) r.lines.push_back(line);
  return r;
}

// Writes the expected key codes the way conprobe prints them, one decimal number to a line.
// Characters widen to int, so 'T' becomes "84" and can stand in one list with the negative codes
// of special keys, such as -68 for F10.
std::vector<std::string> numbers(std::initializer_list<int> v) {
  std::vector<std::string> out;
  for (int n : v) out.push_back(std::to_string(n));
  return out;
}

// One call of the key reader: the keys typed, the characters and special keys it may accept, its
// flags, and the codes that must come out.
struct KeyCase {
  const char* name;
  std::string keys;
  std::string allowed, specials;
  int flags;
  std::vector<std::string> expected;
};

class KeyReader : public ::testing::TestWithParam<KeyCase> {};

// The number of keys to read is taken from the expected list. A key that should have been refused
// but is delivered takes the place of a later one and shows as a wrong line; a key wrongly refused
// leaves the reader short, and the exit code is no longer 0.
TEST_P(KeyReader, DeliversTheAcceptedKeys) {
  const KeyCase& c = GetParam();
  qeltest::Sandbox box;
  Probe r = probe(box, {"keys", std::to_string(c.expected.size()), c.allowed, c.specials, std::to_string(c.flags)},
                c.keys);
  EXPECT_EQ(r.exit_code, 0) << r.result.err;
  EXPECT_EQ(r.lines, c.expected);
}

// Special keys come as the negative PC scan code: F1 is -59, F10 -68, Shift+F3 -86, Ctrl+F5 -98,
// Alt+F1 -104. Thus Ctrl+F then 1 gives -59 and Ctrl+F then 0 gives -68. With allowed characters
// "TN" and flags 2, "t x \F0 N" delivers T for t, passes over x and F10, then delivers N. In the
// remapping case the numbers after "=" work in pairs: 59 becomes 60 and 72 becomes 80, while F3,
// which is not named, keeps its 61.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyReader,
    ::testing::Values(
        KeyCase{"UpperCasedYesNo", "t x \\F0 N", "TN", "", 2, numbers({'T', 'N'})},
        KeyCase{"DotSetLettersDigitsAndItsCharacters", "a ą 1 \\Spac \\Ente . - , \\Cof Z", ".-", "", 0,
                numbers({'a', 165, '1', ' ', 10, '.', '-', 'Z'})},
        KeyCase{"ColonSetAlsoBackspace", ", : \\Cof . x", ":-", "", 0, numbers({':', 8, 'x'})},
        KeyCase{"EchoedAtTheCursor", "ab", "*", "", 1, numbers({'a', 'b'})},
        KeyCase{"CtrlFAndDigitIsAFunctionKey", "\\<C-F>0 \\<C-F>1 \\<C-B>3 \\<C-D>5 \\<C-A>1", "*", "*", 0,
                numbers({-68, -59, -86, -98, -104})},
        KeyCase{"CtrlFWithoutDigitGivesNothing", "\\<C-F>\\Esc \\<C-B>\\F2 \\<C-C> \\<C-E> x", "*", "*", 0,
                numbers({'x'})},
        KeyCase{"CtrlLettersForAltKeysEvenWithoutSpecials", "\\<C-K> \\<C-G> \\<C-V> \\<C-Y> \\<C-U>", "*", "", 0,
                numbers({-37, -34, -47, -21, -22})},
        KeyCase{"SpecialKeysOnlyWithStar", "\\F1 \\Stg a \\F1", "*", "", 0, numbers({'a'})},
        KeyCase{"RemappedSpecialKeys", "\\F1 \\F3 \\Stg", "*", "=59,60,72,80", 0, numbers({-60, -61, -80})},
        KeyCase{"AltIIsTheCutMark", "\\<A-I>", "*", "*", 0, numbers({186})},
        KeyCase{"HotKeysAreNotDelivered", "\\<C-R> \\<e150> \\<A-M> a", "*", "*", 0, numbers({'a'})}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// One setting of QELW and the codes the nine Alt keys must then type.
struct AltCase {
  const char* name;
  // Both letters are the same here, so that keyboard and memory share one code page and nothing is
  // converted between them.
  const char* qelw;
  std::vector<std::string> letters;  // ą ć ę ł ń ó ś ź ż
};

class AltLetters : public ::testing::TestWithParam<AltCase> {};

// Alt with the plain letter types its Polish form. Since Z has two of them, Alt+X types ź and
// Alt+Z types ż. The count of 9 is fixed in the arguments and has to agree with the length of the
// letters list.
TEST_P(AltLetters, TypePolishLettersOfTheMemoryCodePage) {
  const AltCase& c = GetParam();
  qeltest::Sandbox box;
  Probe r = probe(box, {"keys", "9", "*", "", "0"},
                "\\<A-A> \\<A-C> \\<A-E> \\<A-L> \\<A-N> \\<A-O> \\<A-S> \\<A-X> \\<A-Z>", {{"QELW", c.qelw}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.lines, c.letters);
}

// The same nine keys give other bytes in each code page: ą is 134 in Mazovia, 165 in Latin 2, 177
// in ISO and 185 in Windows. The lists can't be swapped unnoticed, as 134 is ą in Mazovia but ć in
// Latin 2.
INSTANTIATE_TEST_SUITE_P(
    CodePages, AltLetters,
    ::testing::Values(AltCase{"Mazovia", "MM", numbers({134, 141, 145, 146, 164, 162, 158, 166, 167})},
                      AltCase{"Latin2", "LL", numbers({165, 134, 169, 136, 228, 162, 152, 171, 190})},
                      AltCase{"Iso", "II", numbers({177, 230, 234, 179, 241, 243, 182, 188, 191})},
                      AltCase{"Windows", "WW", numbers({185, 230, 234, 179, 241, 243, 156, 159, 191})}),
    [](const ::testing::TestParamInfo<AltCase>& i) { return std::string(i.param.name); });

// CONPROBE_MEM sets the memory code page apart from the keyboard's, which QELW alone would keep
// equal. The typed ą must arrive as Mazovia 134 and not as Latin 2 165, while the plain x passes
// unchanged.
TEST(KeyReaderCodePages, TypedLettersAreConvertedToTheMemoryCodePage) {
  qeltest::Sandbox box;
  // Keyboard IBM Latin 2, a Mazovia database in memory.
  Probe r = probe(box, {"keys", "3", "*", "", "0"}, "ą Ż x", {{"QELW", "LL"}, {"CONPROBE_MEM", "0"}});
  EXPECT_EQ(r.lines, numbers({134, 161, 'x'}));
  // Keys typed into a key script's "\*" are converted as well.
  box.write("klaw.skr", "\\* \\#");
  // "\*" hands on what is typed up to Enter and also stores it, and "\#" plays the stored text
  // again. One typed ą therefore gives two keys, both already converted, and the Enter that ends
  // the typing is not delivered.
  Probe s = probe(box, {"script", "klaw.skr", "2"}, "ą \\Ente", {{"QELW", "LL"}, {"CONPROBE_MEM", "0"}});
  EXPECT_EQ(s.lines, numbers({134, 134}));
}

// A key script, the keys waiting behind it on the keyboard, and the codes that must come from the
// two together.
struct ScriptCase {
  const char* name;
  std::string script;
  std::string keyboard;
  std::vector<std::string> expected;
};

class KeyScript : public ::testing::TestWithParam<ScriptCase> {};

// The script is written to the sandbox first because conprobe opens it by name. Reading goes on
// for as many keys as are expected, so a case whose list ends with keyboard keys also proves that
// the script gives way once it is used up.
TEST_P(KeyScript, DeliversItsKeysThenTheKeyboards) {
  const ScriptCase& c = GetParam();
  qeltest::Sandbox box;
  box.write("klaw.skr", c.script);
  Probe r = probe(box, {"script", "klaw.skr", std::to_string(c.expected.size())}, c.keyboard);
  EXPECT_EQ(r.exit_code, 0) << r.result.err;
  EXPECT_EQ(r.lines, c.expected);
}

// Blanks and line ends in a script separate keys and deliver nothing. Names count by their first
// four letters in either case: \Enterprise is \Ente, whereas \Endx matches no name and is dropped.
// After \F only one digit is taken, so \F12 is F1, -59. In the replay case "pq" comes three times,
// once from "\*" as it is typed and once from each "\#"; when Enter is pressed at once nothing is
// stored, and both "\#" give nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyScript,
    ::testing::Values(
        ScriptCase{"KeysNamesAndLineEnds", "ab \\Ente \\Fs3\n", "k", numbers({'a', 'b', 10, -86, 'k'})},
        ScriptCase{"NamesMatchOnFourLetters", "\\Enter \\Enterprise \\Endx \\F12 \\F0\r\n", "",
                   numbers({10, 10, -59, -68})},
        ScriptCase{"EveryName", "\\fc2 \\FA0 \\spac \\; \\\\ \\homc \\hom \\endc \\end \\pguc \\pgu \\pgdc \\pgd\n"
                                "\\stgc \\stg \\stdc \\std \\stlc \\stl \\stpc \\stp \\tbl \\tab \\ins \\del \\cof"
                                " \\esca \\esc \\ \\nic\n",
                   "", numbers({-95, -113, ' ', ';', '\\', -119, -71, -117, -79, -132, -73, -118, -81, -141, -72,
                                -145, -80, -115, -75, -116, -77, 9, -15, -82, -83, 8, 28, 27})},
        ScriptCase{"CommentsRunToTheLineEnd", "a ; b c \\Ente\nd", "", numbers({'a', 'd'})},
        ScriptCase{"LastNameWithoutLineEnd", "a\\Esc", "z", numbers({'a', 27, 'z'})},
        ScriptCase{"TypedInputStoredAndReplayed", "\\* \\# \\# x", "pq\\Ente", numbers({'p', 'q', 'p', 'q', 'p', 'q', 'x'})},
        ScriptCase{"EnterAtOnceStoresNothing", "\\* \\# \\# x", "\\Ente z", numbers({'x', 'z'})},
        ScriptCase{"TypedInputDropsSpecialKeys", "\\* y", "a \\F1 b \\Ente", numbers({'a', 'b', 'y'})}),
    [](const ::testing::TestParamInfo<ScriptCase>& i) { return std::string(i.param.name); });

// Alt+W is caught inside the key reader, which asks for a file name and then reads on from that
// script. The caller sees none of this: its four keys are x, y and Enter from the file, then z
// from the keyboard. The Enter that closes the file name is not among them.
TEST(KeyScriptHotKey, AltWStartsAScriptInAnyDialog) {
  qeltest::Sandbox box;
  box.write("skrypt.txt", "xy \\Ente");
  Probe r = probe(box, {"keys", "4", "*", "*", "0"}, "\\<A-W> skrypt.txt \\Ente z");
  EXPECT_EQ(r.exit_code, 0) << r.result.err;
  EXPECT_EQ(r.lines, numbers({'x', 'y', 10, 'z'}));
  // The screen is given back as it was.
  EXPECT_EQ(r.result.row(20), "");
  // A name that does not exist leaves no script.
  Probe none = probe(box, {"keys", "1", "*", "*", "0"}, "\\<A-W> brak.txt \\Ente z");
  EXPECT_EQ(none.lines, numbers({'z'}));
}

// Keys between \<ahead> and \</ahead> are already waiting when the program looks, as if typed
// during a long operation. The waiting x must neither stop the operation nor bring up the
// question.
TEST(Interrupt, KeysOtherThanF10AreSwallowed) {
  qeltest::Sandbox box;
  Probe r = probe(box, {"czykon", "3"}, "\\<ahead> x \\</ahead>");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"0 0", "0 0", "0 0"}));
}

// F10 waiting brings up the question, t confirms it and Esc closes the message. The second check
// then gives "0 0" again, so one interruption doesn't stop the next operation too. Any answer such
// as n lets the work go on, and the bottom row is blank again.
TEST(Interrupt, F10AsksAndYesStops) {
  qeltest::Sandbox box;
  Probe r = probe(box, {"czykon", "2"}, "\\<ahead> \\F0 \\</ahead> t \\Esc");
  EXPECT_EQ(r.exit_code, 0) << r.result.err;
  EXPECT_EQ(r.lines, (std::vector<std::string>{"-1 1", "0 0"}));
  Probe no = probe(box, {"czykon", "1"}, "\\<ahead> \\F0 \\</ahead> n");
  EXPECT_EQ(no.lines, (std::vector<std::string>{"0 0"}));
  EXPECT_EQ(no.result.row(24), "");
}

// Both runs break off for want of a key, which freezes the bottom row for inspection. Colours 0x71
// and 0xCF are the second and fourth of the default set 0F710ACF; column 25 lies within
// "naciśnij", the part drawn in the fourth. The question is 55 characters long, so a cursor in
// column 57 stands two columns beyond the first free one.
TEST(Interrupt, TheQuestionAndTheMessage) {
  qeltest::Sandbox box;
  // Without the closing Esc the program waits at the message and runs out
  // of keys there: the screen shows the message.
  Probe r = probe(box, {"czykon", "1"}, "\\<ahead> \\F0 \\</ahead> t");
  EXPECT_EQ(r.exit_code, 86);
  EXPECT_EQ(r.result.row(24), "Operację przerwano  naciśnij \"Esc\"");
  EXPECT_EQ(r.result.attr(24, 0), 0x71);
  EXPECT_EQ(r.result.attr(24, 25), 0xCF);
  Probe q = probe(box, {"czykon", "1"}, "\\<ahead> \\F0 \\</ahead>");
  EXPECT_EQ(q.result.row(24), "Czy przerwać wykonywanie operacji (t = tak, inny = nie)");
  EXPECT_EQ(q.result.cursor_col, 57);
}

// A recorded macro, the keys typed while it is replayed, and the lines that conprobe prints.
struct MacroCase {
  const char* name;
  std::string text;  // hexadecimal
  std::string keyboard;
  // The last line is not a key but the macro state after the last one read: 3 while the replay has
  // not yet come to its end, 0 once it has.
  std::vector<std::string> expected;
};

class MacroReplay : public ::testing::TestWithParam<MacroCase> {};

// One less than the expected lines is asked for, since the closing state line stands for no key.
// An empty list would make that count wrap round, so each case needs at least the state line.
TEST_P(MacroReplay, TypesThroughTheKeyReader) {
  const MacroCase& c = GetParam();
  qeltest::Sandbox box;
  Probe r = probe(box, {"macro", c.text, std::to_string(c.expected.size() - 1)}, c.keyboard);
  EXPECT_EQ(r.exit_code, 0) << r.result.err;
  EXPECT_EQ(r.lines, c.expected);
}

// In the special key case 021e gives -30 and 0244 gives -68, the second byte being the scan code
// in hexadecimal. The F10 case reads four keys, F10 and then a, b, c, so the d is still to come
// and the state is 3. In the last case the second read finds the macro at its end and takes z from
// the keyboard, which leaves state 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MacroReplay,
    ::testing::Values(
        // "x", pause until Enter (swallowed), "y"
        MacroCase{"PauseUntilEnter", "017801fb017900", "ab\\Ente", {"120", "97", "98", "121", "MACsta 3"}},
        // "x", pause for one key, "y"
        MacroCase{"PauseForOneKey", "017801fc017900", "q", {"120", "113", "121", "MACsta 3"}},
        // "x", pause up to and including Enter, "y"
        MacroCase{"PauseUpToEnter", "017801fd017900", "a\\Ente", {"120", "97", "10", "121", "MACsta 3"}},
        // "x", pause up to the grave accent (swallowed), "y"
        MacroCase{"PauseUpToGraveAccent", "017801f9017900", "a`", {"120", "97", "121", "MACsta 3"}},
        // F10 typed during the replay comes through at once; other keys do not
        MacroCase{"F10GetsThrough", "0161016201630164", "\\<ahead> k \\F0 \\</ahead>",
                  {"-68", "97", "98", "99", "MACsta 3"}},
        // Ctrl+K becomes Alt+K; special keys come as they were recorded
        MacroCase{"SpecialKeysOfTheMacro", "010b021e0244", "", {"-37", "-30", "-68", "MACsta 3"}},
        // the macro ends after its last entry
        MacroCase{"EndsAfterTheLastEntry", "0161", "z", {"97", "122", "MACsta 0"}}),
    [](const ::testing::TestParamInfo<MacroCase>& i) { return std::string(i.param.name); });

// Macros 3 to 11 are given as "-" and take no row in the list, which is why Gamma, number 12,
// stands in the third row. The digits 1 and 2 together choose 12. The second call starts from that
// choice, and one step up lands on 2, passing over the gap. Esc and F10 both give 68 and leave the
// choice at 1.
TEST(MacroChoice, DigitsChooseByNumber) {
  qeltest::Sandbox box;
  std::vector<std::string> args = {"list", "2", "Alfa", "Beta"};
  for (int i = 3; i <= 11; ++i) args.push_back("-");
  args.push_back("Gamma");  // macro 12
  Probe r = probe(box, args, "1 2 \\Ente \\Stg \\Ente");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"0 12", "0 2"}));
  EXPECT_EQ(r.result.row(2), "           12 Gamma");
  Probe esc = probe(box, args, "\\Esc \\F0");
  EXPECT_EQ(esc.lines, (std::vector<std::string>{"68 1", "68 1"}));
}

// A series of input calls made in one run, which share one stream of keys.
struct LineCase {
  const char* name;
  // Each entry is a function name with its arguments after colons. The calls run in order, and
  // each takes its keys from where the one before stopped.
  std::vector<std::string> calls;
  std::string keys;
  // One line for each call. The last number of a scanjw line is the second character of the
  // answer: 111, 'o', for "Nowak" and 0 for the single "x". F10 in an empty field leaves 2 there,
  // which tells it from a plain Enter.
  std::vector<std::string> expected;
};

class LineInput : public ::testing::TestWithParam<LineCase> {};

// Exit code 0 shows that no call wanted more keys than the case gives it, so a call that takes one
// key too many fails here even if its own line looks right.
TEST_P(LineInput, Answers) {
  const LineCase& c = GetParam();
  qeltest::Sandbox box;
  std::vector<std::string> args = {"call"};
  args.insert(args.end(), c.calls.begin(), c.calls.end());
  Probe r = probe(box, args, c.keys);
  EXPECT_EQ(r.exit_code, 0) << r.result.err;
  EXPECT_EQ(r.lines, c.expected);
}

// EditingKeys traced: "abcd", x at the front and y at the end give "xabcdy". Two steps left put
// the cursor before d, backspace takes c, Del takes d, one step right passes y, and z makes
// "xabyz". For numbers, the digit that would pass 32767 is refused, so 32768 stays 3276. In a menu
// choice Esc adds 100 and "+" adds 200: 12 with Esc is 112, 7+ is 207; a letter gives its
// capital's code negated. From column 70 nine characters fit, columns 70 to 78, leaving the last
// cell free.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineInput,
    ::testing::Values(
        LineCase{"LeadingAndDoubleBlanksRefused", {"scanjw:20"}, "\\Spac \\Spac a \\Spac \\Spac b \\Ente",
                 {"scanjw 3 [a b] 32"}},
        LineCase{"OneTrailingBlankDropped", {"scanjw:20"}, "x \\Spac \\Ente", {"scanjw 1 [x] 0"}},
        LineCase{"EmptyEnterAndF10", {"scanjw:20", "scanjw:20"}, "\\Ente \\F0", {"scanjw 0 [] 0", "scanjw 0 [] 2"}},
        LineCase{"EditingKeys", {"scanjw:20"}, "abcd \\Hom x \\End y \\Stl \\Stl \\Cof \\Del \\Stp z \\Ente",
                 {"scanjw 5 [xabyz] 97"}},
        LineCase{"TabIsABlank", {"scanjw:20"}, "a \\Tbl b \\Ente", {"scanjw 3 [a b] 32"}},
        LineCase{"FullFieldTakesNoMore", {"scanjw:3"}, "abcd \\Hom x \\Ente", {"scanjw 3 [xab] 97"}},
        LineCase{"CaretsAtTheEndsAreBlanks", {"scanjwS:20", "scanjwS:20", "scanjwS:20"},
                 "^abc^ \\Ente ab \\Spac ^ \\Ente ^ \\Ente",
                 {"scanjwS 5 [ abc ] 97", "scanjwS 3 [ab ] 98", "scanjwS 1 [ ] 0"}},
        LineCase{"NumbersUpTo32767", {"scanjwn", "scanjwn", "scanjwn", "scanjwn"},
                 "32767 \\Ente 32768 \\Ente 99999 \\Ente 12 \\Cof 5 \\F0",
                 {"scanjwn 5 32767", "scanjwn 4 3276", "scanjwn 4 9999", "scanjwn 2 15"}},
        LineCase{"DocumentNumber", {"scanjwnL:1010:2", "scanjwnL:-1:2", "scanjwnL:-1:0"},
                 "123456789 \\Ente * * 4 \\Ente",
                 {"scanjwnL 8 12345678", "scanjwnL -1 -7", "scanjwnL 1 4"}},
        LineCase{"MenuChoice", {"scanjwl2:0", "scanjwl2:0", "scanjwl2:0", "scanjwl2:0", "scanjwl2:0", "scanjwl2:0"},
                 "12 \\Esc 7+ a \\Ente \\Esc \\F1", {"scanjwl2 112", "scanjwl2 207", "scanjwl2 -65", "scanjwl2 -1",
                                                     "scanjwl2 -2", "scanjwl2 -6"}},
        LineCase{"MenuChoiceKeys", {"scanjwl2:0", "scanjwl2:0", "scanjwl2:0", "scanjwl2:1"},
                 "\\Std \\Stl \\F0 4 \\Esc + 2 \\Ente", {"scanjwl2 -4", "scanjwl2 -3", "scanjwl2 -5", "scanjwl2 42"}},
        LineCase{"NumberChoiceRepeatsOnKeys", {"scanjw2l", "scanjw2e"}, "a \\F1 \\Esc a \\Esc \\Ente",
                 {"scanjw2l -2", "scanjw2e -1"}},
        LineCase{"YesNo", {"CZYtak", "CZYtak", "CZYtak", "CZYtak1", "CZYtak2", "CZYtak2"},
                 "t q x a \\F0 N T \\Ente", {"CZYtak 0", "CZYtak -1", "CZYtak 1", "CZYtak1 1", "CZYtak2 84",
                                              "CZYtak2 10"}},
        LineCase{"QuestionBoxTakesOnlyCapitalTOrEnter", {"RAMAodp:0", "RAMAodp:0", "RAMAodp:11"},
                 "t N T x \\Ente \\F2", {"RAMAodp 84", "RAMAodp 10", "RAMAodp -60"}},
        LineCase{"KeyWaitingEndsAWait", {"BTIMsek:10"}, "\\<ahead> a \\</ahead>", {"BTIMsek -1"}},
        LineCase{"YesNoFromAMacroToo", {"CZYtak4", "CZYtak4", "CZYtak4", "CZYtak4"}, "t Q \\Ente \\F1 x",
                 {"CZYtak4 0", "CZYtak4 -1", "CZYtak4 1", "CZYtak4 1"}},
        // A digit key gives its value; a letter, Enter and a whole extended
        // key give -1, the next key read after it.
        LineCase{"OneDigit", {"DajCyfre", "DajCyfre", "DajCyfre", "DajCyfre", "DajCyfre", "DajCyfre"},
                 "0 9 a \\Ente \\F5 7", {"DajCyfre 0", "DajCyfre 9", "DajCyfre -1", "DajCyfre -1", "DajCyfre -1",
                                             "DajCyfre 7"}},
        // Special keys other than F10 are passed over.
        LineCase{"CharacterOrF10", {"CZYTznKN", "CZYTznKN", "CZYTznKN"},
                 "\\F1 \\Stg x \\Ente \\Esc", {"CZYTznKN 120", "CZYTznKN 10", "CZYTznKN 27"}},
        LineCase{"CharacterOrF10EndsAtF10", {"CZYTznKN"}, "\\Del \\F0", {"CZYTznKN -68"}},
        // A waiting key stays unread: the digit read next is that key.
        LineCase{"KeyWaitingSeenNotRead", {"KONczz", "DajCyfre"}, "\\<ahead> 4 \\</ahead>",
                 {"KONczz -1 1", "DajCyfre 4"}},
        LineCase{"NoKeyWaiting", {"KONczz", "DajCyfre"}, "5", {"KONczz 0 0", "DajCyfre 5"}},
        LineCase{"Separator", {"USTsep:1", "USTsep:1", "USTsep:0"}, "\\Ente ab \\Cof \\Spac cd \\Ente",
                 {"USTsep -1 [001]", "USTsep 0 [acd]", "USTsep 0 [001]"}},
        LineCase{"LineWidth", {"USTdlu", "USTdlu", "USTdlu"}, "\\Ente 12 \\Ente 132 \\Ente",
                 {"USTdlu 80", "USTdlu 40", "USTdlu 132"}},
        LineCase{"PromptNumber", {"TEKSTn:1"}, "25 \\Ente", {"TEKSTn 25"}},
        LineCase{"FieldEndsAtTheScreensLastCell", {"goto:2470", "scanjw:20"}, "abcdefghijkl \\Ente",
                 {"scanjw 9 [abcdefghi] 98"}},
        LineCase{"QuestionMarkWithNothingToPickAsksAgain", {"scanjwh:20:1"}, "? \\Ente abc \\Ente",
                 {"scanjwh 3 [abc]"}}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

// The argument of goto is the row and column in two digits each, so 1010 is row 10, column 10.
// Three typed characters bring the cursor to column 13, ą counting as one cell. Enter is left out,
// which keeps the field on the screen.
TEST(LineInputScreen, FieldAndPromptsAsShown) {
  qeltest::Sandbox box;
  Probe r = probe(box, {"call", "goto:1010", "scanjw:20"}, "ąbc");
  EXPECT_EQ(r.exit_code, 86);
  EXPECT_EQ(r.result.row(10), "          ąbc");
  EXPECT_EQ(r.result.cursor_row, 10);
  EXPECT_EQ(r.result.cursor_col, 13);
  Probe t = probe(box, {"call", "TEKSTn:4"}, "7");
  EXPECT_EQ(t.result.row(24), "Podaj numer maski 7");
  EXPECT_EQ(t.result.attr(24, 0), 0x71);
}

// The input history: list 1 (hundreds digit 2) of qel.ini.
std::string history(const std::vector<std::string>& lines, int list = 1) {
  std::string ini(7200, '\0');
  for (size_t j = 0; j < lines.size(); ++j) ini.replace(list * 1200 + j * 100, lines[j].size(), lines[j]);
  return ini;
}

// In 230 the hundreds digit 2 picks list 1 and the rest, 30, is the width. One step up recalls the
// newest answer, two the one before it, and a first step down the oldest. Recalled answers are
// neither added again nor moved; only "Lis" is new and goes to the end.
TEST(InputHistory, NewAnswersAreAddedOldOnesRecalled) {
  qeltest::Sandbox box;
  box.write("qel.ini", history({"Kowalski", "Nowak"}));
  Probe r = probe(box, {"call", "scanjw:230", "scanjw:230", "scanjw:230", "scanjw:230"},
                "\\Stg \\Ente \\Stg \\Stg \\Ente \\Std \\Ente Lis \\Ente");
  EXPECT_EQ(r.exit_code, 0) << r.result.err;
  EXPECT_EQ(r.lines, (std::vector<std::string>{"scanjw 5 [Nowak] 111", "scanjw 8 [Kowalski] 111",
                                               "scanjw 8 [Kowalski] 111", "scanjw 3 [Lis] 105"}));
  EXPECT_EQ(box.read("qel.ini"), history({"Kowalski", "Nowak", "Lis"}));
}

// With all twelve lines taken, "nowy" pushes out "wiersz1" and the others move up by one.
// "wiersz5" is then typed in full, not recalled, and still isn't stored twice. The list of files
// shows that saving leaves nothing behind except qel.ini.
TEST(InputHistory, TwelveLinesDropTheOldest) {
  qeltest::Sandbox box;
  std::vector<std::string> full;
  for (int i = 1; i <= 12; ++i) full.push_back("wiersz" + std::to_string(i));
  box.write("qel.ini", history(full));
  Probe r = probe(box, {"call", "scanjw:230", "scanjw:230"}, "nowy \\Ente wiersz5 \\Ente");
  EXPECT_EQ(r.exit_code, 0);
  std::vector<std::string> expected(full.begin() + 1, full.end());
  expected.push_back("nowy");
  EXPECT_EQ(box.read("qel.ini"), history(expected));
  EXPECT_EQ(box.files(), (std::vector<std::string>{"qel.ini"}));
}

// A width of 32 names no list: the arrow up recalls nothing, and the new answer is not written to
// the file.
TEST(InputHistory, WidthWithoutHundredsKeepsNoHistory) {
  qeltest::Sandbox box;
  box.write("qel.ini", history({"stary"}));
  Probe r = probe(box, {"call", "scanjw:32", "scanjw:32"}, "\\Stg \\Ente nowy \\Ente");
  EXPECT_EQ(r.lines, (std::vector<std::string>{"scanjw 0 [] 0", "scanjw 4 [nowy] 111"}));
  EXPECT_EQ(box.read("qel.ini"), history({"stary"}));
}

// A file of the wrong length is not used in part. The arrow up finds nothing to recall, and saving
// writes all 7200 bytes with "abc" as the first line of list 5, the one that 630 picks.
TEST(InputHistory, MissingOrDamagedFileStartsEmptyAndIsWrittenWhole) {
  qeltest::Sandbox box;
  box.write("qel.ini", "za krotki");
  Probe r = probe(box, {"call", "scanjw:630"}, "\\Stg abc \\Ente");
  EXPECT_EQ(r.lines, (std::vector<std::string>{"scanjw 3 [abc] 98"}));
  EXPECT_EQ(box.read("qel.ini"), history({"abc"}, 5));
}

// The code holds four colours of two hexadecimal digits each, background before foreground, and
// one Enter accepts each. When none has changed there is no question, so four keys are enough for
// exit code 0.
TEST(Colours, DefaultsKeptWithoutAQuestion) {
  qeltest::Sandbox box;
  Probe r = probe(box, {"call", "WYBkol"}, "\\Ente \\Ente \\Ente \\Ente");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"WYBkol 0F710ACF"}));
}

// One step down raises the background by one, from 0F to 1F, which is white on blue. A changed set
// is confirmed with T, after which the code is shown until a key is pressed. The code starts in
// column 28, right behind the text, and is drawn in 0A, its own third colour.
TEST(Colours, WhiteOnBlueGivesItsCode) {
  qeltest::Sandbox box;
  Probe r = probe(box, {"call", "WYBkol"}, "\\Std \\Ente \\Ente \\Ente \\Ente T");
  EXPECT_EQ(r.exit_code, 86);  // waiting for a key under the code
  EXPECT_EQ(r.result.row(20), "Zapamiętaj następujący kod: 1F710ACF");
  EXPECT_EQ(r.result.attr(20, 28), 0x0A);
  Probe done = probe(box, {"call", "WYBkol"}, "\\Std \\Ente \\Ente \\Ente \\Ente T x");
  EXPECT_EQ(done.lines, (std::vector<std::string>{"WYBkol 1F710ACF"}));
}

// Two of the colours are moved here before the question comes, and the last Enter answers it. Both
// go back to their defaults, not only the one changed last.
TEST(Colours, EnterAtTheQuestionRestoresAll) {
  qeltest::Sandbox box;
  Probe r = probe(box, {"call", "WYBkol"}, "\\Std \\Ente \\Stg \\Ente \\Ente \\Ente \\Ente");
  EXPECT_EQ(r.lines, (std::vector<std::string>{"WYBkol 0F710ACF"}));
}

// \Endc jumps to FF and \Homc to 00, the two ends of the grid. The arrow after each points
// outwards and must change nothing, neither wrapping round nor moving to another row.
TEST(Colours, GridCursorStopsAtItsCorners) {
  qeltest::Sandbox box;
  Probe r = probe(box, {"call", "WYBkol"}, "\\Endc \\Stp \\Ente \\Homc \\Stl \\Ente \\Ente \\Ente T x");
  EXPECT_EQ(r.lines, (std::vector<std::string>{"WYBkol FF000ACF"}));
}

}  // namespace

}  // namespace keys_e2e_test
