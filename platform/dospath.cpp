#include "platform/dospath.h"

#include <dirent.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace plat {
namespace {

struct DriveTable {
  std::array<std::string, 26> dir;
  char current = 'D';
  bool ready = false;
};

DriveTable& drives() {
  static DriveTable t;
  if (!t.ready) {
    t.ready = true;
    t.dir['C' - 'A'].assign(1, '/');
    // The start folder; "" when the system cannot tell its path (removed
    // before the start): the drive is then the working folder itself, its
    // names resolved by the system against it (kRelative), never against
    // the root.
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) t.dir['D' - 'A'] = buf;
    if (const char* env = std::getenv("QEL_DRIVES")) {
      std::string s(env);
      size_t p = 0;
      while (p < s.size()) {
        size_t e = s.find(';', p);
        if (e == std::string::npos) e = s.size();
        std::string item = s.substr(p, e - p);
        if (item.size() >= 3 && item[1] == '=') {
          char l = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
          if (l >= 'A' && l <= 'Z') t.dir[l - 'A'] = item.substr(2);
        }
        p = e + 1;
      }
    }
  }
  return t;
}

char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool eq_ci(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == 0 || up(a[i]) != up(b[i])) return false;
  }
  return b[i] == 0;
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == '/' || c == '\\') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Normalise "." and ".." against a list of components that may not be popped
// below `floor` entries.
void push_component(std::vector<std::string>& parts, const std::string& c, size_t floor) {
  if (c == ".") return;
  if (c == "..") {
    if (parts.size() > floor) parts.pop_back();
    return;
  }
  parts.push_back(c);
}

// "/a/b" from {"a", "b"}.
std::string join(const std::vector<std::string>& parts, size_t from = 0) {
  std::string s;
  for (size_t i = from; i < parts.size(); ++i) {
    s += '/';
    s += parts[i];
  }
  return s.empty() ? "/" : s;
}

// The path of the working folder; "" when the system cannot tell it (the
// folder removed under the program, or a path past PATH_MAX): a relative
// name is then left for the system to resolve against the folder itself
// (kRelative), where a removed folder takes no file, rather than against
// the root.
std::string real_cwd() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf)) return buf;
  return std::string();
}

// The base of a path resolved by the system against the working folder.
const char* const kRelative = ".";

}  // namespace

std::string drive_dir(char letter) {
  letter = up(letter);
  if (letter < 'A' || letter > 'Z') return "";
  return drives().dir[letter - 'A'];
}

char current_drive() { return drives().current; }

namespace {
// The last resolution's find of a whole path as written (found_as_written):
// the path, and what was there then.
std::string g_foundPath;
FileId g_foundId;
}  // namespace

bool found_as_written(const std::string& linux_path, FileId* id) {
  // Taken once: a later look may find another file there.
  const bool found = !g_foundPath.empty() && g_foundPath == linux_path;
  g_foundPath.clear();
  if (found) *id = g_foundId;
  return found;
}

std::string resolve_ci(const std::string& linux_path) {
  std::vector<std::string> parts = split(linux_path);
  parts.erase(std::remove(parts.begin(), parts.end(), std::string(".")), parts.end());
  // A path relative to the working folder (to_linux makes one only when
  // the folder's own path cannot be had) is walked from "." on.
  const std::string root = !linux_path.empty() && linux_path[0] == '/' ? std::string() : std::string(kRelative);
  std::string cur = root;
  size_t from = 0;
  // Most paths name a file as it is on the disk, or a new file in a
  // directory named so: the walk then starts past what exists as written
  // (a path that exists has every prefix existing, so the walk would take
  // each of its parts as written).
  g_foundPath.clear();
  if (!parts.empty()) {
    struct stat st;
    const std::string whole = root + join(parts);
    if (::lstat(whole.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) {
        g_foundPath = whole;
        g_foundId = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
      }
      return whole;
    }
    const std::string parent = whole.substr(0, whole.size() - parts.back().size() - 1);
    if ((parts.size() > 1 || !root.empty()) && ::lstat(parent.c_str(), &st) == 0) {
      cur = parent;
      from = parts.size() - 1;
    }
  }
  for (size_t i = from; i < parts.size(); ++i) {
    const std::string& name = parts[i];
    std::string exact = cur;
    exact += '/';
    exact += name;
    struct stat st;
    // The last part, when the walk starts there, was just looked up as
    // written.
    const bool missing = from > 0 && i == from;
    if (!missing && ::lstat(exact.c_str(), &st) == 0) {
      cur = exact;
      continue;
    }
    std::string found;
    if (DIR* d = ::opendir(cur.empty() ? "/" : cur.c_str())) {
      while (dirent* e = ::readdir(d)) {
        if (eq_ci(name, e->d_name)) {
          found = e->d_name;
          break;
        }
      }
      ::closedir(d);
    }
    if (found.empty()) {
      // Nothing on disk: the rest is kept as written.
      return cur + plat::join(parts, i);
    }
    cur += '/';
    cur += found;
  }
  return cur.empty() ? "/" : cur;
}

namespace {

// The components of rest after base (a relative base when base_known is
// false: components kept as a path from the working folder, its ".."
// parts too), as to_linux joins them.
std::string joinFrom(std::vector<std::string> base, size_t floor, bool base_known, const std::string& rest) {
  if (base_known) {
    for (const auto& c : split(rest)) push_component(base, c, floor);
    return resolve_ci(join(base));
  }
  std::vector<std::string> parts;
  for (const auto& c : split(rest)) {
    if (c == ".") continue;
    if (c == ".." && !parts.empty() && parts.back() != "..") parts.pop_back();
    else parts.push_back(c);
  }
  return resolve_ci(std::string(kRelative) + join(parts));
}

}  // namespace

std::string to_linux(const std::string& path) {
  DriveTable& t = drives();
  std::string rest = path;
  std::vector<std::string> base;
  size_t floor = 0;
  bool has_drive = rest.size() >= 2 && rest[1] == ':' &&
                   ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'));
  // Whether the base folder's path is known: a drive's folder, or the
  // working folder, that the system cannot tell leaves the name relative
  // (joinFrom), never resolved against the root.
  bool known = true;
  if (has_drive) {
    char l = up(rest[0]);
    std::string root = t.dir[l - 'A'];
    rest = rest.substr(2);
    bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
    if (root.empty() && l == t.current) {
      // The start folder whose path could not be had: the working folder.
      const std::string cwd = real_cwd();
      known = !cwd.empty();
      root = cwd;
    } else if (root.empty()) {
      root.assign(1, '/');
    }
    base = split(root);
    floor = base.size();
    if (known && !absolute && l == t.current) {
      // Relative to the current directory when it lies on this drive.
      const std::string cwdPath = real_cwd();
      std::vector<std::string> cwd = split(cwdPath);
      bool inside = !cwdPath.empty() && cwd.size() >= base.size();
      for (size_t i = 0; inside && i < base.size(); ++i) inside = cwd[i] == base[i];
      if (inside) base = cwd;
    }
  } else if (!rest.empty() && rest[0] == '/') {
    base.clear();  // a Linux absolute path
  } else if (!rest.empty() && rest[0] == '\\') {
    std::string root = t.dir[t.current - 'A'];
    if (root.empty()) root = real_cwd();
    known = !root.empty();
    base = split(root);
    floor = base.size();
  } else {
    const std::string cwd = real_cwd();
    known = !cwd.empty();
    base = split(cwd);
  }
  return joinFrom(base, floor, known, rest);
}

std::string real_path(const std::string& path) {
  // The parts still to walk, the next one last; links put their target's
  // parts in front of the rest.
  const std::string start = to_linux(path);
  // A path left relative to the working folder (its own path unknown)
  // stays so, until a link leads elsewhere.
  bool relative = start.empty() || start[0] != '/';
  std::vector<std::string> todo = split(start);
  std::reverse(todo.begin(), todo.end());
  std::vector<std::string> done;
  auto joined = [&] { return relative ? kRelative + join(done) : join(done); };
  int links = 0;
  constexpr int kMaxLinks = 40;  // the system's own limit: a loop of links ends
  while (!todo.empty()) {
    std::string c = std::move(todo.back());
    todo.pop_back();
    if (c == ".") continue;
    if (c == "..") {
      if (!done.empty() && done.back() != "..") done.pop_back();
      else if (relative) done.push_back(c);
      continue;
    }
    const std::string dir = joined();
    std::string at = (dir == "/" ? std::string() : dir) + "/" + c;
    struct stat st;
    bool found = ::lstat(at.c_str(), &st) == 0;
    if (!found) {
      if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
          if (eq_ci(c, e->d_name)) {
            c = e->d_name;
            break;
          }
        }
        ::closedir(d);
      }
      at = (dir == "/" ? std::string() : dir) + "/" + c;
      found = ::lstat(at.c_str(), &st) == 0;
    }
    if (found && S_ISLNK(st.st_mode) && links < kMaxLinks) {
      ++links;
      char buf[PATH_MAX];
      const ssize_t n = ::readlink(at.c_str(), buf, sizeof buf);
      if (n > 0) {
        if (buf[0] == '/') {
          done.clear();
          relative = false;
        }
        const std::vector<std::string> target = split(std::string(buf, static_cast<size_t>(n)));
        for (auto it = target.rbegin(); it != target.rend(); ++it) todo.push_back(*it);
        continue;
      }
    }
    done.push_back(c);
  }
  return joined();
}

std::string to_dos(const std::string& linux_path) {
  DriveTable& t = drives();
  std::vector<std::string> parts = split(linux_path);
  // Prefer the current drive, then the drive with the longest root.
  int best = -1;
  size_t best_len = 0;
  for (int i = 0; i < 26; ++i) {
    if (t.dir[i].empty()) continue;
    std::vector<std::string> root = split(t.dir[i]);
    if (root.size() > parts.size()) continue;
    bool prefix = true;
    for (size_t k = 0; prefix && k < root.size(); ++k) prefix = root[k] == parts[k];
    if (!prefix) continue;
    bool better = best < 0 || root.size() > best_len ||
                  (root.size() == best_len && i == t.current - 'A');
    if (better) {
      best = i;
      best_len = root.size();
    }
  }
  if (best < 0) { best = 'C' - 'A'; best_len = 0; }
  std::string s;
  s += static_cast<char>('A' + best);
  s += ":\\";
  for (size_t k = best_len; k < parts.size(); ++k) {
    if (k > best_len) s += '\\';
    for (char c : parts[k]) s += up(c);
  }
  return s;
}

std::string dos_getcwd() {
  const std::string cwd = real_cwd();
  return cwd.empty() ? std::string() : to_dos(cwd);
}

bool working_folder_gone() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) == nullptr && errno == ENOENT;
}

std::string base_name(const std::string& path) { return path.substr(dir_length(path.data(), path.size())); }

size_t dir_length(const char* path, size_t n) {
  size_t d = 0;
  for (size_t i = 0; i < n && path[i]; ++i)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') d = i + 1;
  return d;
}

std::string dir_part(const std::string& path) { return path.substr(0, dir_length(path.data(), path.size())); }

size_t ext_dot(const char* path, size_t n) {
  size_t end = 0;
  while (end < n && path[end]) ++end;
  const size_t name = dir_length(path, end);
  for (size_t i = end; i > name; --i) {
    const size_t d = i - 1;
    if (path[d] != '.') continue;
    const bool before = d > 0 && path[d - 1] == '.';
    const bool after = d + 1 < end && path[d + 1] == '.';
    if (!before && !after) return d;
  }
  return n;
}

std::string dos_dir(const std::string& path) {
  // A Linux absolute path in its DOS form; a relative one stays relative.
  std::string dir = dir_part(!path.empty() && path[0] == '/' ? to_dos(path) : path);
  if (!dir.empty() && dir.back() == ':') dir += '\\';
  return dir;
}

namespace {

// "*" any run, "?" exactly one character; letters compared upper-cased.
bool glob_ci(const char* s, const char* p) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s) {
    if (*p == '*') {
      star = ++p;
      resume = s;
    } else if (*p == '?' || (*p && up(*p) == up(*s))) {
      ++p;
      ++s;
    } else if (star) {
      p = star;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

}  // namespace

bool dos_match(const std::string& name, const std::string& pattern) {
  const size_t pd = pattern.rfind('.');
  const std::string pname = pd == std::string::npos ? pattern : pattern.substr(0, pd);
  const std::string pext = pd == std::string::npos ? "*" : pattern.substr(pd + 1);
  const size_t nd = name.rfind('.');
  const std::string nname = nd == std::string::npos ? name : name.substr(0, nd);
  const std::string next = nd == std::string::npos ? "" : name.substr(nd + 1);
  return glob_ci(nname.c_str(), pname.c_str()) && glob_ci(next.c_str(), pext.c_str());
}

std::vector<DosDirEntry> dos_list(const std::string& path) {
  const std::string where = dir_part(path);
  std::string pattern = base_name(path);
  if (pattern.empty()) pattern = "*";
  const std::string dir = to_linux(where.empty() ? "." : where);
  std::vector<DosDirEntry> out;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !dos_match(name, pattern)) continue;
    struct stat st;
    const bool is_dir = ::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    out.push_back({name, is_dir});
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), [](const DosDirEntry& a, const DosDirEntry& b) {
    const size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i)
      if (up(a.name[i]) != up(b.name[i])) return up(a.name[i]) < up(b.name[i]);
    return a.name.size() < b.name.size() || (a.name.size() == b.name.size() && a.name < b.name);
  });
  return out;
}

}  // namespace plat

