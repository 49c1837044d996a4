// A file this program writes without a journal and keeps reading (a work
// file read at random) is read through a view of the file: every read must
// still give what the file holds after each kind of write of the open, the
// view must never reach past the file's end, and reads governed by a fault
// injector must all be made.
#include "storage/blockfile.h"
#include "storage/storetest.h"

#include "platform/dosfile.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace writerview_test {

using namespace storetest;

namespace {

constexpr int32_t kL = 24;  // block data length: records of up to 100 bytes take 1 to 5 blocks

// The length of this process's mapping of the file name in directory dir,
// 0 when it has none.
uint64_t viewLength(const std::string& dir, const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  const std::string path = dir + "/" + name;
  for (std::string line; std::getline(maps, line);) {
    if (line.size() < path.size() || line.compare(line.size() - path.size(), path.size(), path) != 0) continue;
    std::istringstream range(line.substr(0, line.find(' ')));
    uint64_t from = 0, to = 0;
    char dash = 0;
    range >> std::hex >> from >> dash >> to;
    return to - from;
  }
  return 0;
}

// The records of the open file and what each must read as.
struct Model {
  int32_t h = 0;
  std::map<int32_t, Bytes> records;
  uint32_t seed = 100;

  Bytes next(int32_t length) { return pattern(length, seed++); }
  void add(int32_t length, int append) {
    const Bytes d = next(length);
    int32_t rec = 0;
    const int rc = ADDREC(h, &rec, d.data(), length, append);
    ASSERT_TRUE(rc == ST_OK || rc == ST_FEWFREE) << rc;
    records[rec] = d;
  }
  void put(int32_t rec, int32_t length) {
    const Bytes d = next(length);
    const int rc = PUTREC(h, rec, d.data(), length);
    ASSERT_TRUE(rc == ST_OK || rc == ST_FEWFREE) << rc;
    records[rec] = d;
  }
  void remove(int32_t rec) {
    ASSERT_EQ(DELREC(h, rec), ST_OK);
    records.erase(rec);
  }
  // Reads every record and compares it with what it must hold.
  void readAll() {
    for (const auto& [rec, want] : records) {
      Bytes out(200);
      int32_t len = 200;
      ASSERT_EQ(GETREC(h, rec, out.data(), &len), ST_OK) << "record " << rec;
      ASSERT_EQ(Bytes(out.begin(), out.begin() + len), want) << "record " << rec;
    }
  }
};

class WriterView : public StoreTest {
 protected:
  // A file of 40 records of 1 to 100 bytes open for writing, read until
  // its reads go through a view.
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(MAKEF("W.DAT", kL), 0);
    m.h = openOk("w.dat", 'W');
    for (int i = 0; i < 40; ++i) ASSERT_NO_FATAL_FAILURE(m.add(1 + (i * 37) % 100, 0));
    for (int round = 0; round < 3; ++round) ASSERT_NO_FATAL_FAILURE(m.readAll());
    ASSERT_GT(viewLength(dir, "W.DAT"), 0u) << "the reads did not go through a view";
  }

  Model m;
};

// Each kind of write of the open after the view was made; the reads after
// it must give the records as written.
struct ChangeCase {
  const char* name;
  std::function<void(Model&)> apply;
};

const ChangeCase kChanges[] = {
    {"RewrittenInPlace",
     [](Model& m) {
       for (auto& [rec, d] : m.records)
         if (rec % 3 == 0) m.put(rec, static_cast<int32_t>(d.size()));
     }},
    {"RewrittenLonger",
     [](Model& m) {
       std::vector<int32_t> recs;
       for (const auto& [rec, d] : m.records) recs.push_back(rec);
       for (size_t i = 0; i < recs.size(); i += 4) m.put(recs[i], 150);
     }},
    {"RewrittenShorter",
     [](Model& m) {
       std::vector<int32_t> recs;
       for (const auto& [rec, d] : m.records) recs.push_back(rec);
       for (size_t i = 1; i < recs.size(); i += 3) m.put(recs[i], 3);
     }},
    {"DeletedAndTheirBlocksReused",
     [](Model& m) {
       std::vector<int32_t> recs;
       for (const auto& [rec, d] : m.records) recs.push_back(rec);
       for (size_t i = 0; i < recs.size(); i += 2) m.remove(recs[i]);
       for (int i = 0; i < 30; ++i) m.add(1 + (i * 11) % 90, 0);
     }},
    {"AppendedPastTheView",
     [](Model& m) {
       for (int i = 0; i < 200; ++i) m.add(1 + (i * 13) % 100, 1);
     }},
};

class WriterViewChange : public WriterView, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(WriterViewChange, ReadsGiveWhatWasWritten) {
  ASSERT_NO_FATAL_FAILURE(GetParam().apply(m));
  // Read again and again: blocks past the view are read from the file
  // until the view is sized again.
  for (int round = 0; round < 4; ++round) ASSERT_NO_FATAL_FAILURE(m.readAll());
  // The view, sized again, covers the whole file and no more than its
  // last page.
  const uint64_t view = viewLength(dir, "W.DAT");
  const int64_t size = fileSize("W.DAT");
  EXPECT_GE(view, static_cast<uint64_t>(size));
  EXPECT_LT(view, static_cast<uint64_t>(size) + 4096u);
  ASSERT_EQ(CLOSEF(m.h), 0);
  EXPECT_EQ(viewLength(dir, "W.DAT"), 0u) << "the close keeps a view";
  EXPECT_EQ(checkSound("W.DAT"), "");
  // The file as closed holds the records read.
  m.h = openOk("w.dat", 'R');
  ASSERT_NO_FATAL_FAILURE(m.readAll());
}

INSTANTIATE_TEST_SUITE_P(Writes, WriterViewChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& i) { return std::string(i.param.name); });

// A fault injector set after the view was made governs every read: the
// failure it asks for is the read's.
TEST_F(WriterView, AnInjectedReadFailureIsTheRead) {
  FaultPlan plan;
  plan.op = static_cast<int>(plat::FileOp::Read);
  plan.err = EIO;
  installFaults(plan);
  Bytes out(200);
  int32_t len = 200;
  EXPECT_EQ(GETREC(m.h, m.records.begin()->first, out.data(), &len), ST_OSERR);
  EXPECT_EQ(errno, EIO);
  removeFaults();
  ASSERT_NO_FATAL_FAILURE(m.readAll());
  ASSERT_EQ(CLOSEF(m.h), 0);
}

// A torn append is cut back: the view goes with the cut, and the reads
// after it, through a view made again, give the records as before.
TEST_F(WriterView, ACutLetsTheViewGo) {
  FaultPlan plan;
  plan.op = static_cast<int>(plat::FileOp::Write);
  plan.err = ENOSPC;
  plan.shortBy = 5;
  installFaults(plan);
  const Bytes d = pattern(kL, 9);
  int32_t rec = 0;
  EXPECT_EQ(ADDREC(m.h, &rec, d.data(), kL, 1), ST_OSERR);
  removeFaults();
  EXPECT_EQ(viewLength(dir, "W.DAT"), 0u);
  for (int round = 0; round < 3; ++round) ASSERT_NO_FATAL_FAILURE(m.readAll());
  EXPECT_GT(viewLength(dir, "W.DAT"), 0u);
  ASSERT_EQ(CLOSEF(m.h), 0);
  EXPECT_EQ(checkSound("W.DAT"), "");
}

// A block reserved past the end is counted before it is in the file: the
// view covers what the file holds, and a read of the reserved block ends
// as it did before there was a view (the file is read, and is too short).
TEST_F(WriterView, AReservedBlockPastTheEndIsNotInTheView) {
  int32_t blocks = 0;
  ASSERT_EQ(INFORMr(m.h, &blocks), 0);
  int32_t reserved = 0;
  int rc = ST_OK;
  do {
    rc = btReserveRecord(m.h, &reserved);
    ASSERT_TRUE(rc == ST_OK || rc == ST_FEWFREE) << rc;
  } while (reserved <= blocks);
  ASSERT_EQ(fileSize("W.DAT"), blockOffset(reserved, kL));
  // Reads of the reserved block fall past the view, until it is sized
  // again to the file.
  Bytes out(200);
  for (int i = 0; i < 70; ++i) {
    int32_t len = 200;
    ASSERT_EQ(GETREC(m.h, reserved, out.data(), &len), ST_OSERR) << "read " << i;
  }
  EXPECT_GE(viewLength(dir, "W.DAT"), static_cast<uint64_t>(fileSize("W.DAT")));
  ASSERT_NO_FATAL_FAILURE(m.readAll());
  ASSERT_EQ(CLOSEF(m.h), 0);
  EXPECT_EQ(checkSound("W.DAT"), "");
}

// A file read a few times (as a save reads its blocks) gets no view.
class FewReads : public StoreTest {};
TEST_F(FewReads, MakeNoView) {
  ASSERT_EQ(MAKEF("F.DAT", kL), 0);
  Model m;
  m.h = openOk("f.dat", 'W');
  for (int i = 0; i < 10; ++i) ASSERT_NO_FATAL_FAILURE(m.add(10, 0));
  for (int round = 0; round < 3; ++round) ASSERT_NO_FATAL_FAILURE(m.readAll());
  EXPECT_EQ(viewLength(dir, "F.DAT"), 0u);
  ASSERT_EQ(CLOSEF(m.h), 0);
}

}  // namespace

}  // namespace writerview_test
