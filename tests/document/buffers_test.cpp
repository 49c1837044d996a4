// The work buffers and the document list when memory is short: the record
// buffer falls back to the second half of the edit buffer, the display
// codes are left out, the list shrinks by 1000 numbers per refusal.
#include <cstddef>
#include <new>

#include "docfix.h"
#include "document/BUFOR.h"

namespace buffers_test {

using doctest::DocTest;

namespace {

// While positive, this many requests of at least 4000 bytes are refused.
int refuseRequests = 0;
int requestsRefused = 0;

}  // namespace

}  // namespace buffers_test

// The buffers are requested without exceptions; this program answers those
// requests itself so that a test can refuse them.
// Bound by name, it stands outside the file's namespace.
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  using namespace buffers_test;
  if (refuseRequests > 0 && n >= 4000) {
    --refuseRequests;
    ++requestsRefused;
    return nullptr;
  }
  try {
    return ::operator new[](n);
  } catch (...) {
    return nullptr;
  }
}

namespace buffers_test {

namespace {

// Keeps the program's buffers and list aside while a test allocates its own
// and puts them back afterwards.
class ShortMemory : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    DAJAREA(3);
    rec_ = BUFOR1;
    codes_ = BUFOR3;
    list_ = LISTA;
    dlbuf_ = DLBUF;
    lip_ = LIPlis;
    BUFOR1 = nullptr;
    BUFOR3 = nullptr;
    LISTA = nullptr;
    LISPOL = 0;
    requestsRefused = 0;
  }
  void TearDown() override {
    refuseRequests = 0;
    if (BUFOR1 != rec_ && (BUFOR1 < BUFOR || BUFOR1 >= BUFOR + sizeof BUFOR)) delete[] BUFOR1;
    delete[] BUFOR3;
    delete[] LISTA;
    BUFOR1 = rec_;
    BUFOR3 = codes_;
    LISTA = list_;
    DLBUF = dlbuf_;
    LIPlis = lip_;
    BUFWY = DLBUF / 80;
    MAXpe = BUFWY - 20;
    LISPOL = 0;
    DocTest::TearDown();
  }

  unsigned char* rec_ = nullptr;
  unsigned char* codes_ = nullptr;
  int32_t* list_ = nullptr;
  int dlbuf_ = 0;
  int lip_ = 0;
};

TEST_F(ShortMemory, RecordBufferRefusedUsesTheSecondHalfOfTheEditBuffer) {
  refuseRequests = 1;
  ASSERT_EQ(DAJAREB(0, 1), 0);
  EXPECT_EQ(requestsRefused, 1);
  EXPECT_EQ(BUFOR1, BUFOR + 32760);
  EXPECT_EQ(DLBUF, 32760);
  EXPECT_EQ(BUFWY, 409);
  EXPECT_EQ(MAXpe, 389);
  // The used part of the edit buffer ends where the record buffer begins.
  EXPECT_LE(BUFOR + DLBUF, BUFOR1);
  EXPECT_NE(BUFOR3, nullptr);  // the display codes, of the smaller size
}

TEST_F(ShortMemory, DisplayCodesRefused) {
  BUFOR1 = rec_;  // the record buffer is there already
  refuseRequests = 1;
  ASSERT_EQ(DAJAREB(0, 1), 0);
  EXPECT_EQ(DLBUF, 65520);
  EXPECT_EQ(BUFWY, 819);
  EXPECT_EQ(BUFOR3, nullptr);
}

TEST_F(ShortMemory, ListShrinksByAThousandPerRefusal) {
  struct Case {
    int refused;
    int capacity;
  } cases[] = {{0, 64000}, {3, 61000}, {63, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    delete[] LISTA;
    LISTA = nullptr;
    refuseRequests = c.refused;
    ASSERT_EQ(DAJAREB(1, 2), 0);
    ASSERT_NE(LISTA, nullptr);
    EXPECT_EQ(LIPlis, c.capacity);
    LISTA[LIPlis - 1] = 5;  // the whole capacity is usable
  }
}

TEST_F(ShortMemory, NoListAtAllRefusesEveryNumberWith790) {
  struct Case {
    int options;
    int refused;
  } cases[] = {{3, 64}, {1, 0}};  // every request refused; no list bit
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    BUFOR1 = rec_;
    BUFOR3 = codes_;
    refuseRequests = c.refused;
    ASSERT_EQ(DAJAREA(c.options), 0);
    BUFOR3 = nullptr;  // not this test's to free
    EXPECT_EQ(LISTA, nullptr);
    EXPECT_EQ(LIPlis, 0);
    LISPOL = 0;
    nrdok = 17;
    doctest::clearMessage();
    EXPECT_EQ(DOPlis(0), -1);
    EXPECT_EQ(LISPOL, 0);
    EXPECT_EQ(doctest::lastMessage(), 790);
    EXPECT_EQ(DAJlis(), -1);
  }
}

}  // namespace

}  // namespace buffers_test
