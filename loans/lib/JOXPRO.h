// The desk's switches and its short questions.
//
// The six switches are preset from the settings word of the loan
// standards (the word after their version) when a database pair is
// opened, and hold until the next pair unless the options dialog changes
// them: LewPra bit 0 (books panel on the left), SygSlu bit 1 clear (the
// reader's loan pseudo-fields in a column), CzyKom bit 2 (comments not
// asked), CzyTer bit 3 clear (periods proposed: 1, else the default 0;
// typed periods, 2, only from the dialog), CzyMen bit 4 (short action
// bar), CzyZwr bit 5 (returns not confirmed); CzyLim (reader limits
// ignored) always starts at 0.
//
// The yes/no prompts save the screen, show their text and put the screen
// back after the answer.  Under option I letter '!' the word "duże" is
// blanked and small letters are accepted.
#pragma once

#include <cstdint>

namespace loans {

extern int CzyKom, CzyTer, CzyMen, CzyLim, CzyZwr;

// Presets the switches from a settings word.
void USTstndW(int16_t word);
// Reads the books database's loan standards and presets the switches: 0,
// or -1 when they cannot be read (the switches then keep their values).
int USTstnd();

// Yes/no at a position (RRCC): type 0 "TAK" typed in full -> 0, else -1;
// type 1 T -> 0, any other key -1; type 2 T -> 0, Enter -1, nothing else
// accepted; type 3 as 2 and K -> 1 (return with a comment).
int CZYpotw(int pos, int type);
// " Naciśnij jakiś klawisz " and one key.
int CZYpotw1(int pos);
// Type 2's question with "potwierdzać - duże P": T -> 0, P -> 2, Enter 1.
int CZYpotw2();

// The desk's options dialog (Alt+F1): the six switches by their letters
// (D P Y period, S I limits, W J comments, U O pseudo-fields, E R menu, T N
// return confirmed); Enter ends, other keys are ignored.  The screen is
// put back.  0.
int MODstd();

// The comment of a lend or a reservation into buffer (33 bytes): 32 blanks,
// then, unless comments are skipped (CzyKom), the typed text followed by a
// zero byte when it is shorter than 32.  0.
int DAJkom(uint8_t* buffer);
// Changes the comment of the loan in the pw image (its loan block's
// comment): old is the comment as it stands (32 bytes).  A single "-"
// clears it, Enter on an empty line keeps it, any other text replaces it,
// padded with blanks.  Nothing is asked when the old comment is blank and
// comments are skipped.  0.
int MODkom(const uint8_t* old);

// Makes the focused panel (EKRllpp) current: its database for the text
// conversions and its geometry (USTstr2); USTstr also marks the focused
// panel's header word and unmarks the other's.  0.
int USTstr();
// Makes the focused panel current (its database and geometry) without
// touching the header words.  0.
int USTstr2();

}  // namespace loans
