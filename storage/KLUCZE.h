// Index keys of the current document and the hierarchy index.
//
// The keys of a document are derived from the texts in the record buffer
// BUFOR1, its directory in OPIdok1 and the index table OPIind: a text gives
// one or more keys of the index its element feeds; a field whose index is
// built from subfields (flag 0x04) gives composite keys, up to 16 per field
// occurrence, each made of the subfields with that key number in the order
// of their positions.  The reference of every key is nrdok.
//
// The hierarchy index "00" (key type "l ", duplicates allowed, no data) holds
// one key per subordinate document: the superior's number, with the
// subordinate's number as the reference.
#pragma once

#include <cstdint>

#include "storage/description.h"

constexpr int kKeyRoom = 72;         // bytes of a coded key
constexpr int kCompositeRoom = 500;  // bytes of a composite key's text

// The coded key being added or deleted, zero-filled.
extern uint8_t KLUCZ[kKeyRoom];
// The text of one composite key, ended by 0xFD.
extern uint8_t robind[kCompositeRoom + 4];

// Adds (add 1) or deletes (0) the keys of the current document: which = an
// index number, -1 all indexes, -2 the indexes marked out of date (0x80);
// entry = one directory entry (with an index number) or -1 for all.  0; -1
// when a key was refused (a value a unique index holds already); -2 when a
// key could not be written (a failed write, said where it failed) or the
// index file could not be opened for writing.  The document's keys are
// incomplete after either, and it is marked in the change log with a B
// line.
int KLbaz(int add, int which, int entry);
// The composite keys of the field occurrence at directory entry `entry`.
int KLba1(int add, int entry);
// One key of a text as index `index` codes its keys: the key coder with the
// index's flag byte as its options (one key per word, brackets, semicolons)
// and its punctuation bit, from *start over n characters into out (max
// bytes, zero-filled); *start moves to where the next key of the same text
// begins, 0 when none.  The key's length (0 for none); right alignment is
// the caller's.  Key upkeep, the index filling and the value of a criteria
// row of that index all code through it, so that a value typed as a text
// stands in the index finds it.
int KLkod(int index, const uint8_t* text, int* start, int n, uint8_t* out, int max);

// How an index codes the keys of its texts, from its IndexTable entry: the
// key coder's options word (the flag byte's word, bracket and semicolon
// bits), its punctuation bit, and right alignment within its key length.
// Without an entry: plain coding (options 1, no punctuation, no
// alignment).
struct KeyCoding {
  int options = 1;
  int punct = 0;
  int keyLen = 0;
  bool rightAlign = false;
};
// The coding of the index whose table entry is e (plain for none).
KeyCoding KLjak(const IndexEntry* e);
// The coding of entry `index` of slot 0's table (plain for none).
KeyCoding KLjak(int index);
// The key a value is looked up by, made as the index makes the keys of its
// texts: the first key the value gives under coding c (one word of a word
// index - a leading separator gives an empty key first -, the text before
// a bracket the index leaves out, a character the index keeps no
// punctuation for a separator as a blank is), at most `room` codes into out
// (zero-filled), and with align set right-aligned within the key length
// when the index asks for it (and the key length fits the room).  Its
// length before the alignment, 0 for none.  Every look-up of a typed,
// pasted or stored value goes through it: the criteria row, the lent-copy
// check, the loans view, the loans programs, the index browser.
int KLwar(const KeyCoding& c, const uint8_t* text, int n, uint8_t* out, int room, bool align);
// The same for entry `index` of slot 0's table.
int KLwar(int index, const uint8_t* text, int n, uint8_t* out, int room, bool align);
// The 32-byte key of a copy's or a reader's identifier in the loans file,
// from its subfield text (ended by 0xFD or 0xFB) as the identifier index
// codes it (c): a trailing "(P)", "(R)", "(W)" or "( )" is dropped, the
// rest made by KLwar (aligned).  0, or -1 when it codes to nothing (key32
// zero).  The loans programs key the file by it, and the cataloguing
// side's lent-copy check and loans view look it up by it.
constexpr int kLoanIdLen = 32;
int KLsyg(const KeyCoding& c, const uint8_t* text, uint8_t* key32);
// Every key a text (ended by 0xFD) gives in an index, coded as key upkeep
// codes them (the key coder with the index's flags, then right alignment),
// handed one by one in KLUCZ to sink; the lowest sink result, 0 for none.
// KLba2 and the index filling both code through it, so a filled index
// holds what key upkeep writes.
using KeySink = int (*)(int index, void* ctx);
int KLkeys(int index, const uint8_t* text, KeySink sink, void* ctx);
// The same for the composite keys of the field occurrence at `entry`.
int KLfieldKeys(int entry, KeySink sink, void* ctx);
// All keys that a text (ended by 0xFD) gives in an index.  0, -1 a key was
// refused, -2 a key could not be written.
int KLba2(int index, const uint8_t* text, int add);
// Builds composite key k of the field occurrence at `entry` in robind: its
// length with the end mark; 0 no text but higher key numbers occur; -1
// nothing of this or a higher key number.
int KLba3(int entry, int k);
// One key in KLUCZ: 0 done or already so; -1 refused (the key exists in an
// index without duplicates); -2 the index could not be written (reported).
// An index the description names but the index file does not hold (1560
// said, once per document and index) takes no key (-2) and has none to
// give up (0).
int OPRkey(int slot, int index, int32_t document, int add);
// Adds or deletes the hierarchy key superior -> document.  0, or -1 when
// the reopen or the write failed.
int KLUhie(int slot, int32_t document, int32_t superior, int add);
// Removes a dead reference: the key of search row 0 (KRYT), in the index
// its walk uses, with the reference nrdok, from slot 0's index file, under
// the database lock - only when the document is confirmed absent (its
// number holds no record), so that a read that failed for another reason
// removes nothing.  0 removed; 1 not removed; -1 the lock or the reopen for
// writing failed.
int KLUkry();
// Defines the hierarchy index in the slot's .ind (open for writing) and
// sets entry 0 of OPIind.  0, or -1 after message 390.
int INDhie0(int slot);
// Positioned search in the index with this symbol: 0 found, -1 not found
// or the index is empty.
int DAJods(int slot, const char* symbol, void* key, int32_t* reference, char mode);
// Exact search; the status itself.
int DAJods1(int slot, const char* symbol, void* key);
// Search in the hierarchy index: 0 found, -1 not found or empty.
int DAJhie(int slot, int32_t* superior, int32_t* reference, char mode);
