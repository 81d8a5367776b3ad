// Finding the chapters of a Matroska XML file by the byte offsets expat reports, and rewriting only their times.
#include "tools/cutweave-retime/matroska_chapters.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "support/quoting.h"
#include "tools/cutweave-retime/chapter_time.h"

namespace cutweave::retime {
namespace {

// Where an element's text lies in the file: from the end of its start tag to its end tag.
struct TextRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// An element by where it lies: from its start tag to just after its end tag.
struct ElementRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct Atom {
  std::size_t begin = 0;  // its start tag
  std::size_t end = 0;    // just after its end tag
  std::optional<std::size_t> parent;
  std::optional<std::size_t> edition;  // the EditionEntry it stands in
  unsigned long line = 0;
  std::optional<TextRange> start;  // ChapterTimeStart's text
  std::optional<TextRange> stop;   // ChapterTimeEnd's text
};

// What the parse found, and where it is in the element tree.
struct Scan {
  XML_Parser parser = nullptr;
  std::vector<Atom> atoms;
  std::vector<ElementRange> editions;
  std::optional<std::size_t> openEdition;
  std::vector<std::string> openElements;
  std::vector<std::size_t> openAtoms;
  // The time element being read: its atom, whether it is the start, and the
  // depth of the open elements around it (atoms may move as more are found).
  struct OpenTime {
    std::size_t atom = 0;
    bool start = true;
    std::size_t depth = 0;
  };
  std::optional<OpenTime> openTime;

  std::optional<TextRange>& Range(const OpenTime& time) {
    return time.start ? atoms[time.atom].start : atoms[time.atom].stop;
  }
};

std::size_t Here(const Scan& scan) { return static_cast<std::size_t>(XML_GetCurrentByteIndex(scan.parser)); }
std::size_t AfterHere(const Scan& scan) {
  return Here(scan) + static_cast<std::size_t>(XML_GetCurrentByteCount(scan.parser));
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char**) {
  Scan& scan = *static_cast<Scan*>(data);
  const std::string element = name;
  const bool inAtom = !scan.openElements.empty() && scan.openElements.back() == "ChapterAtom";
  if (element == "EditionEntry" && !scan.openEdition) {
    scan.openEdition = scan.editions.size();
    scan.editions.push_back({Here(scan), Here(scan)});
  } else if (element == "ChapterAtom") {
    Atom atom;
    atom.begin = Here(scan);
    if (!scan.openAtoms.empty()) atom.parent = scan.openAtoms.back();
    atom.edition = scan.openEdition;
    atom.line = XML_GetCurrentLineNumber(scan.parser);
    scan.openAtoms.push_back(scan.atoms.size());
    scan.atoms.push_back(atom);
  } else if (inAtom && !scan.openTime && (element == "ChapterTimeStart" || element == "ChapterTimeEnd")) {
    scan.openTime = Scan::OpenTime{scan.openAtoms.back(), element == "ChapterTimeStart", scan.openElements.size()};
    scan.Range(*scan.openTime) = TextRange{AfterHere(scan), AfterHere(scan)};
  }
  scan.openElements.push_back(element);
}

void XMLCALL EndElement(void* data, const XML_Char*) {
  Scan& scan = *static_cast<Scan*>(data);
  if (scan.openElements.back() == "ChapterAtom") {
    scan.atoms[scan.openAtoms.back()].end = AfterHere(scan);
    scan.openAtoms.pop_back();
  } else if (scan.openElements.back() == "EditionEntry" && scan.openEdition &&
             std::count(scan.openElements.begin(), scan.openElements.end(), "EditionEntry") == 1) {
    scan.editions[*scan.openEdition].end = AfterHere(scan);
    scan.openEdition.reset();
  } else if (scan.openTime && scan.openTime->depth + 1 == scan.openElements.size()) {
    // An empty element <ChapterTimeStart/> ends where it starts: no text.
    std::optional<TextRange>& range = scan.Range(*scan.openTime);
    range->end = std::max(Here(scan), range->begin);
    scan.openTime.reset();
  }
  scan.openElements.pop_back();
}

struct ParserFreer {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// The chapters and the editions that hold them, in document order.
struct Chapters {
  std::vector<Atom> atoms;
  std::vector<ElementRange> editions;
};

Chapters FindChapters(std::string_view text, const std::string& name) {
  if (text.size() > static_cast<std::size_t>(INT_MAX))
    throw std::runtime_error("The chapters " + Quoted(name) + " are too large to read.");
  const std::unique_ptr<XML_ParserStruct, ParserFreer> parser(XML_ParserCreate(nullptr));
  if (!parser) throw std::bad_alloc();
  Scan scan;
  scan.parser = parser.get();
  XML_SetUserData(parser.get(), &scan);
  XML_SetElementHandler(parser.get(), StartElement, EndElement);
  if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) != XML_STATUS_OK) {
    throw std::runtime_error("Cannot read the chapters " + Quoted(name) + ": " +
                             XML_ErrorString(XML_GetErrorCode(parser.get())) + " at line " +
                             std::to_string(XML_GetCurrentLineNumber(parser.get())) + ".");
  }
  return {std::move(scan.atoms), std::move(scan.editions)};
}

// `range` widened to the whole line when only blanks stand beside it there.
TextRange WholeLines(std::string_view text, ElementRange element) {
  TextRange range{element.begin, element.end};
  std::size_t begin = range.begin;
  while (begin > 0 && (text[begin - 1] == ' ' || text[begin - 1] == '\t')) --begin;
  std::size_t end = range.end;
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t' || text[end] == '\r')) ++end;
  if ((begin == 0 || text[begin - 1] == '\n') && end < text.size() && text[end] == '\n') return {begin, end + 1};
  return range;
}

struct Edit {
  TextRange range;
  std::string replacement;
};

std::optional<ChapterTime> TimeIn(std::string_view text, const std::optional<TextRange>& range) {
  if (!range) return std::nullopt;
  return ParseChapterTime(text.substr(range->begin, range->end - range->begin));
}

}  // namespace

std::string RetimeMatroskaChapters(std::string_view text, const std::string& name, EventMover& mover) {
  const auto [atoms, editions] = FindChapters(text, name);
  std::vector<ChapterSpan> spans;
  std::vector<ChapterTime> times;
  for (const Atom& atom : atoms) {
    const std::optional<ChapterTime> start = TimeIn(text, atom.start);
    if (!start)
      throw std::runtime_error("The chapter at line " + std::to_string(atom.line) + " of " + Quoted(name) +
                               " has no ChapterTimeStart of the form HH:MM:SS.nnnnnnnnn.");
    const std::optional<ChapterTime> stop = TimeIn(text, atom.stop);
    if (atom.stop && !stop)
      throw std::runtime_error("The chapter at line " + std::to_string(atom.line) + " of " + Quoted(name) +
                               " has a ChapterTimeEnd not of the form HH:MM:SS.nnnnnnnnn.");
    spans.push_back({*start, stop});
    times.push_back(*start);
    if (stop) times.push_back(*stop);
  }
  const std::int64_t ticksPerSecond = ChapterTicksPerSecond(times);

  // Atoms come in document order, each after its parent.
  std::vector<bool> dropped(atoms.size(), false);
  std::vector<Edit> edits;
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    if (atoms[k].parent && dropped[*atoms[k].parent]) {
      dropped[k] = true;
      mover.CountDropped(1);
      continue;
    }
    const auto moved = MoveChapter(mover, spans[k], ticksPerSecond);
    if (!moved) {
      dropped[k] = true;
      edits.push_back({WholeLines(text, {atoms[k].begin, atoms[k].end}), std::string()});
      continue;
    }
    edits.push_back({*atoms[k].start, FormatChapterTime(moved->start, spans[k].start)});
    if (spans[k].end) edits.push_back({*atoms[k].stop, FormatChapterTime(moved->end, *spans[k].end)});
  }
  // An edition must hold a chapter: one whose chapters all went goes whole,
  // and a file left with none is refused rather than written unplayable.
  std::vector<bool> editionKept(editions.size(), false);
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    if (atoms[k].edition && !dropped[k]) editionKept[*atoms[k].edition] = true;
  }
  bool emptied = false;
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    const std::optional<std::size_t> edition = atoms[k].edition;
    if (!edition || editionKept[*edition]) continue;
    emptied = true;
    if (k == 0 || atoms[k - 1].edition != edition) edits.push_back({WholeLines(text, editions[*edition]), {}});
  }
  if (emptied && std::find(editionKept.begin(), editionKept.end(), true) == editionKept.end()) {
    throw std::runtime_error("Every chapter of " + Quoted(name) +
                             " lies in a scene the other version lacks, and a chapter file without an edition that "
                             "holds a chapter is no chapter file; --keep-unmatched keeps them.");
  }
  // A dropped chapter's or edition's edit holds every edit inside it, which then goes.
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
    return a.range.begin != b.range.begin ? a.range.begin < b.range.begin : a.range.end > b.range.end;
  });
  std::string result;
  result.reserve(text.size());
  std::size_t at = 0;
  for (const Edit& edit : edits) {
    if (edit.range.begin < at) continue;
    result += text.substr(at, edit.range.begin - at);
    result += edit.replacement;
    at = edit.range.end;
  }
  result += text.substr(at);
  return result;
}

}  // namespace cutweave::retime
