#include "spice/kernels.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "spice/ck.h"
#include "spice/daf.h"
#include "spice/errors.h"
#include "spice/file_bytes.h"
#include "spice/pck.h"
#include "spice/pool.h"
#include "spice/spice.h"
#include "spice/spk.h"

namespace spice {

namespace {

struct Entry {
  LoadedKernel info;
  std::vector<pool::Assignment> assignments;  // text kernels: what they assign
  std::shared_ptr<DafFile> daf;               // SPK, PCK and CK files
};

std::vector<Entry>& table() {
  static std::vector<Entry> t;
  return t;
}

const char* kMetaVars[] = {"KERNELS_TO_LOAD", "PATH_SYMBOLS", "PATH_VALUES"};

bool isMetaVar(const std::string& n) {
  for (const char* m : kMetaVars)
    if (n == m) return true;
  return false;
}

// The file name to open: '\' separators become '/'.
std::string osPath(const std::string& p) {
  std::string s = p;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string ordinal(size_t i) {
  static const char* kWords[] = {"first",  "second", "third",  "fourth", "fifth",
                                 "sixth",  "seventh", "eighth", "ninth",  "tenth"};
  if (i < 10) return kWords[i];
  return std::to_string(i + 1) + "th";
}

// Takes a binary file out of the subsystem that searches it.
void removeBinary(const std::string& kind, const std::string& path) {
  if (kind == "SPK") spkRemoveFile(osPath(path));
  else if (kind == "PCK") pckRemoveFile(osPath(path));
  else if (kind == "CK") ckUnload(osPath(path));
}

// Re-applies every loaded text kernel to an empty pool (after an unload).
void rebuildPool() {
  pool::clear();
  pool::KernelTextError err;
  for (const Entry& e : table())
    if (!e.assignments.empty()) pool::apply(e.assignments, e.info.path, err);
}

void removeEntry(const std::string& path);
void dropEarlierCopy(const std::string& path);

bool loadOne(const std::string& path, const std::string& source);

// Strings of a meta-kernel list, those ending in '+' (trailing blanks
// ignored) continued by the next one.
std::vector<std::string> joinContinued(const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  std::string cur;
  bool cont = false;
  for (std::string k : parts) {
    while (!k.empty() && k.back() == ' ') k.pop_back();
    const bool more = !k.empty() && k.back() == '+';
    if (more) k.pop_back();
    cur = cont ? cur + k : k;
    cont = more;
    if (!cont) out.push_back(cur);
  }
  if (cont) out.push_back(cur);
  return out;
}

// A kernel name with each "$SYMBOL" replaced by its path, in one pass (the
// paths are not searched again). The longest symbol that follows the '$'
// is the one meant: with symbols K and KK, "$KK" names KK.
std::string withPathSymbols(const std::string& name, const std::vector<std::string>& symbols,
                            const std::vector<std::string>& paths) {
  std::string out;
  for (size_t i = 0; i < name.size();) {
    size_t best = symbols.size();
    if (name[i] == '$')
      for (size_t s = 0; s < symbols.size() && s < paths.size(); ++s)
        if (!symbols[s].empty() && name.compare(i + 1, symbols[s].size(), symbols[s]) == 0 &&
            (best == symbols.size() || symbols[s].size() > symbols[best].size()))
          best = s;
    if (best == symbols.size()) {
      out += name[i++];
      continue;
    }
    out += paths[best];
    i += 1 + symbols[best].size();
  }
  return out;
}

bool loadMeta(const std::string& path, const std::vector<pool::Assignment>& meta) {
  std::vector<std::string> kernels, symbols, values;
  for (const pool::Assignment& a : meta) {
    std::vector<std::string>* dst = a.name == "KERNELS_TO_LOAD" ? &kernels
                                    : a.name == "PATH_SYMBOLS"  ? &symbols
                                                                : &values;
    if (!a.append) dst->clear();
    dst->insert(dst->end(), a.texts.begin(), a.texts.end());
  }
  const std::vector<std::string> names = joinContinued(kernels);
  const std::vector<std::string> paths = joinContinued(values);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string n = withPathSymbols(names[i], symbols, paths);
    // Asked without opening (a pipe would make an open wait); loadOne then
    // opens it through the one check of regular files.
    if (access(osPath(n).c_str(), R_OK) != 0) {
      setError("SPICE(NOSUCHFILE)", "The " + ordinal(i) + " file '" + n +
                                        "' specified by KERNELS_TO_LOAD in the file " + path +
                                        " could not be located.",
               "ZZLDKER");
      return false;
    }
    if (!loadOne(n, path)) return false;
  }
  return true;
}

bool loadText(const std::string& path, std::FILE* text, const std::string& source) {
  // A text kernel loaded again replaces its earlier copy, which goes first
  // (as in the toolkit), so that its values are not counted twice against
  // the pool's bounds. (A meta-kernel listing itself keeps its copy: it is
  // refused as nested below.)
  if (path != source) dropEarlierCopy(path);
  std::vector<pool::Assignment> all;
  pool::KernelTextError readErr;
  const bool readOk = pool::parseTextKernel(text, path, all, readErr);
  bool isMeta = false;
  for (const pool::Assignment& a : all) isMeta = isMeta || a.name == "KERNELS_TO_LOAD";
  if (isMeta && !source.empty()) {
    // Meta-kernels do not nest: this also ends any loop of meta-kernels
    // listing one another (or themselves).
    setError("SPICE(RECURSIVELOADING)",
             "The meta-kernel " + path + " is listed by the meta-kernel " + source +
                 "; a meta-kernel cannot load another meta-kernel.",
             "ZZLDKER");
    return false;
  }
  std::vector<pool::Assignment> meta;
  for (const pool::Assignment& a : all) {
    if (!isMetaVar(a.name)) continue;
    if (a.numeric) {
      setError("SPICE(BADKERNELSYNTAX)", "The meta-kernel " + path + " assigns numbers to " +
                                             a.name + "; file names and paths are strings.",
               "ZZLDKER");
      return false;
    }
    meta.push_back(a);
  }
  // As the toolkit: what was read before an error stays in the pool (and
  // the variable whose assignment failed is deleted), but the file is not
  // counted as loaded.
  pool::KernelTextError applyErr;
  if (!pool::apply(all, path, applyErr)) {
    setError(applyErr.shortMsg, applyErr.longMsg, "ZZLDKER");
    return false;
  }
  if (!readOk) {
    if (!readErr.variable.empty()) pool::remove(readErr.variable);
    setError(readErr.shortMsg, readErr.longMsg, "ZZLDKER");
    return false;
  }
  Entry e;
  e.info = {path, isMeta ? "META" : "TEXT", source};
  e.assignments = std::move(all);
  table().push_back(std::move(e));
  if (isMeta) return loadMeta(path, meta);
  return true;
}

// A file loaded again moves to the top of the precedence order: its earlier
// copy goes (a binary file's once the new one has been read and found
// valid, a text kernel's before it is read).
void dropEarlierCopy(const std::string& path) {
  for (const Entry& e : table())
    if (e.info.path == path) {
      removeEntry(path);
      break;
    }
}

// The error for a file that could not be read (status not Ok).
void signalUnreadable(FileBytes status, const std::string& path, const std::string& problem) {
  switch (status) {
    case FileBytes::Ok: break;
    case FileBytes::Missing:
      setError("SPICE(NOSUCHFILE)", "The attempt to load \"" +
                                        path.substr(std::min(path.find_first_not_of(' '), path.size())) +
                                        "\" by the routine FURNSH failed. It could not be located.",
               "ZZLDKER");
      break;
    case FileBytes::NotRegular:
      setError(problem.compare(0, 7, "Attempt") == 0 ? "SPICE(FILEREADFAILED)"
                                                     : "SPICE(FILEOPENFAILED)",
               problem, "ZZLDKER");
      break;
    case FileBytes::TooLarge:
    case FileBytes::ReadFailed:
      setError("SPICE(FILEREADFAILED)", problem, "ZZLDKER");
      break;
  }
}

bool loadOne(const std::string& path, const std::string& source) {
  std::string problem, head;
  std::FILE* f = nullptr;
  const FileBytes opened = openFileWithHead(osPath(path), 8, head, &f, problem);
  if (opened != FileBytes::Ok) {
    signalUnreadable(opened, path, problem);
    return false;
  }
  const bool binary = head.compare(0, 4, "DAF/") == 0 || head.compare(0, 8, "NAIF/DAF") == 0 ||
                      head.compare(0, 4, "DAS/") == 0 || head.compare(0, 8, "NAIF/DAS") == 0 ||
                      head.compare(0, 6, "DAFETF") == 0 || head.compare(0, 6, "DASETF") == 0;
  if (!binary) {
    // Anything else is read as a text kernel, as the toolkit does (a file of
    // other data has no data block and assigns nothing), line by line from
    // the file: its size costs no memory.
    const bool ok = loadText(path, f, source);
    std::fclose(f);
    return ok;
  }
  std::fclose(f);
  if (head.compare(0, 6, "DAFETF") == 0 || head.compare(0, 6, "DASETF") == 0) {
    setError("SPICE(TRANSFERFILE)", "The attempt to load \"" + path +
                                        "\" by the routine FURNSH failed. It is a transfer "
                                        "format file. Transfer format files cannot be loaded.",
             "ZZLDKER");
    return false;
  }
  std::vector<unsigned char> bytes;
  const FileBytes read = readFileBytes(osPath(path), bytes, problem);
  if (read != FileBytes::Ok) {
    signalUnreadable(read, path, problem);
    return false;
  }
  const std::string id(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(8, bytes.size()));
  if (id.compare(0, 4, "DAF/") == 0 || id.compare(0, 8, "NAIF/DAF") == 0) {
    DafError de;
    // An SPK whose summaries lie beyond its end loads, as in the toolkit,
    // which reads them only when it searches: the search signals it.
    // (C-kernels and binary PCKs are refused at once.)
    std::shared_ptr<DafFile> daf = DafFile::fromBytes(osPath(path), std::move(bytes), &de, true);
    if (daf && daf->deferredError() && daf->kind() != "SPK") {
      de = *daf->deferredError();
      daf.reset();
    }
    if (!daf) {
      setError(de.shortMsg.empty() ? "SPICE(INVALIDFILETYPE)" : de.shortMsg,
               de.longMsg.empty() ? "The file " + path + " is not a valid DAF." : de.longMsg,
               "ZZLDKER");
      return false;
    }
    dropEarlierCopy(path);
    Entry e;
    e.info = {path, daf->kind().empty() ? "DAF" : daf->kind(), source};
    e.daf = daf;
    if (e.info.kind == "SPK") spkAddFile(daf);
    else if (e.info.kind == "PCK") pckAddFile(daf);
    else if (e.info.kind == "CK") ckLoad(daf);
    table().push_back(std::move(e));
    return true;
  }
  if (id.compare(0, 4, "DAS/") == 0 || id.compare(0, 8, "NAIF/DAS") == 0) {
    dropEarlierCopy(path);
    Entry e;
    e.info = {path, "DAS", source};
    table().push_back(std::move(e));
    return true;
  }
  return false;
}

void removeEntry(const std::string& path) {
  std::vector<Entry>& t = table();
  bool text = false;
  for (size_t i = t.size(); i-- > 0;) {
    if (t[i].info.path != path) continue;
    const std::string kind = t[i].info.kind;
    removeBinary(kind, path);
    if (kind == "TEXT" || kind == "META") text = true;
    t.erase(t.begin() + long(i));
  }
  if (text) rebuildPool();
}

}  // namespace

void loadKernel(const std::string& path) { loadOne(path, ""); }

void unloadKernel(const std::string& path) {
  std::vector<Entry>& t = table();
  bool meta = false, found = false;
  for (const Entry& e : t)
    if (e.info.path == path) {
      found = true;
      if (e.info.kind == "META") meta = true;
    }
  if (!found) return;
  if (meta) {
    std::vector<std::string> children;
    for (const Entry& e : t)
      if (e.info.source == path) children.push_back(e.info.path);
    for (const std::string& c : children) {
      // Only the copy this meta-kernel loaded.
      for (size_t i = t.size(); i-- > 0;)
        if (t[i].info.path == c && t[i].info.source == path) {
          removeBinary(t[i].info.kind, c);
          t.erase(t.begin() + long(i));
        }
    }
  }
  removeEntry(path);
  rebuildPool();
}

std::vector<LoadedKernel> loadedKernels() {
  std::vector<LoadedKernel> v;
  for (const Entry& e : table()) v.push_back(e.info);
  return v;
}

bool kernelKindLoaded(const std::string& kind) {
  for (const Entry& e : table())
    if (e.info.kind == kind) return true;
  return false;
}

struct KernelSnapshot::Data {
  std::vector<Entry> entries;
};

KernelSnapshot saveKernels() {
  auto d = std::make_shared<KernelSnapshot::Data>();
  d->entries = table();
  return KernelSnapshot{d};
}

void restoreKernels(const KernelSnapshot& s) {
  static const std::vector<Entry> kNone;
  const std::vector<Entry>& saved = s.data ? s.data->entries : kNone;
  auto removeAll = [](const std::vector<Entry>& t) {
    for (const Entry& e : t)
      if (e.daf) removeBinary(e.info.kind, e.info.path);
  };
  removeAll(table());
  removeAll(saved);
  table() = saved;
  for (const Entry& e : table()) {
    if (!e.daf) continue;
    if (e.info.kind == "SPK") spkAddFile(e.daf);
    else if (e.info.kind == "PCK") pckAddFile(e.daf);
    else if (e.info.kind == "CK") ckLoad(e.daf);
  }
  rebuildPool();
}

}  // namespace spice
