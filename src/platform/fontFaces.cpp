#include "platform/fontFaces.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

#include "platform/log.h"

namespace platform::fonts {

namespace {

// Big-endian reads and writes, checked against the data's end.
struct Sfnt {
  QByteArray& data;
  std::optional<quint32> u16(qsizetype at) const {
    if (at < 0 || at + 2 > data.size()) return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + at;
    return quint32(p[0]) << 8 | p[1];
  }
  std::optional<quint32> u32(qsizetype at) const {
    const auto hi = u16(at), lo = u16(at + 2);
    if (!hi || !lo) return std::nullopt;
    return *hi << 16 | *lo;
  }
  void setU16(qsizetype at, quint32 v) {
    data[at] = char(v >> 8 & 0xff);
    data[at + 1] = char(v & 0xff);
  }
  void setU32(qsizetype at, quint32 v) {
    setU16(at, v >> 16);
    setU16(at + 2, v & 0xffff);
  }
};

void appendU16(QByteArray& out, quint32 v) {
  out.append(char(v >> 8 & 0xff));
  out.append(char(v & 0xff));
}

// The anchors of the positioning lookups in the GPOS table at `gpos`, by their place in the
// data. False when the table does not read as one.
class AnchorFinder {
 public:
  AnchorFinder(const Sfnt& f, qsizetype gpos, qsizetype end) : f_(f), end_(end) { ok_ = readLookups(gpos); }
  bool ok() const { return ok_; }
  const QSet<qsizetype>& anchors() const { return anchors_; }

 private:
  std::optional<qsizetype> at(qsizetype base, qsizetype field) const {
    const auto off = f_.u16(field);
    if (!off || base + *off >= end_) return std::nullopt;
    return base + *off;
  }
  // An anchor offset of 0 is no anchor.
  bool anchor(qsizetype base, qsizetype field) {
    const auto off = f_.u16(field);
    if (!off) return false;
    if (*off == 0) return true;
    if (base + *off + 6 > end_) return false;
    anchors_.insert(base + *off);
    return true;
  }
  // Records of `width` anchors each, counted by the u16 at `array`, after it.
  bool anchorRecords(qsizetype array, qsizetype recordSize, qsizetype firstAnchor, quint32 width) {
    const auto count = f_.u16(array);
    if (!count) return false;
    for (quint32 i = 0; i < *count; ++i)
      for (quint32 k = 0; k < width; ++k)
        if (!anchor(array, array + 2 + i * recordSize + firstAnchor + 2 * k)) return false;
    return true;
  }
  bool readLookups(qsizetype gpos) {
    const auto list = at(gpos, gpos + 8);
    const auto count = list ? f_.u16(*list) : std::nullopt;
    if (!count) return false;
    for (quint32 i = 0; i < *count; ++i) {
      const auto lookup = at(*list, *list + 2 + 2 * i);
      const auto type = lookup ? f_.u16(*lookup) : std::nullopt;
      const auto subtables = lookup ? f_.u16(*lookup + 4) : std::nullopt;
      if (!type || !subtables) return false;
      for (quint32 s = 0; s < *subtables; ++s) {
        const auto sub = at(*lookup, *lookup + 6 + 2 * s);
        if (!sub || !readSubtable(*type, *sub)) return false;
      }
    }
    return true;
  }
  bool readSubtable(quint32 type, qsizetype sub) {
    if (type == 9) {  // an extension: the real lookup type and a 32-bit offset
      const auto real = f_.u16(sub + 2);
      const auto off = f_.u32(sub + 4);
      if (!real || !off || *real == 9 || sub + *off >= end_) return false;
      return readSubtable(*real, sub + *off);
    }
    if (type == 3) {  // cursive attachment: entry and exit anchors
      const auto count = f_.u16(sub + 4);
      if (!count) return false;
      for (quint32 i = 0; i < *count; ++i)
        if (!anchor(sub, sub + 6 + 4 * i) || !anchor(sub, sub + 8 + 4 * i)) return false;
      return true;
    }
    if (type < 4 || type > 6) return true;  // no anchors
    // Mark to base, to ligature, to mark: the marks' array and the array they attach to.
    const auto classes = f_.u16(sub + 6);
    const auto marks = at(sub, sub + 8);
    const auto bases = at(sub, sub + 10);
    if (!classes || !marks || !bases) return false;
    if (!anchorRecords(*marks, 4, 2, 1)) return false;
    if (type != 5) return anchorRecords(*bases, 2 * *classes, 0, *classes);
    const auto ligatures = f_.u16(*bases);
    if (!ligatures) return false;
    for (quint32 i = 0; i < *ligatures; ++i) {
      const auto attach = at(*bases, *bases + 2 + 2 * i);
      if (!attach || !anchorRecords(*attach, 2 * *classes, 0, *classes)) return false;
    }
    return true;
  }

  const Sfnt& f_;
  qsizetype end_;
  bool ok_ = false;
  QSet<qsizetype> anchors_;
};

// A name table naming the family, its one face "Regular", its full name and its PostScript
// name, in the Windows platform's Unicode records.
QByteArray nameTable(const QString& family) {
  QString postScript;
  for (const QChar c : family)
    if (c.unicode() > 32 && c.unicode() < 127 && c != QLatin1Char(' ')) postScript += c;
  const QString regular = QStringLiteral("Regular");
  const std::vector<std::pair<int, QString>> names{{1, family}, {2, regular}, {4, family}, {6, postScript}};
  QByteArray storage, records;
  for (const auto& [id, text] : names) {
    const qsizetype offset = storage.size();
    for (const QChar c : text) appendU16(storage, c.unicode());
    for (const quint32 v : {3u, 1u, 0x409u, quint32(id), quint32(storage.size() - offset), quint32(offset)})
      appendU16(records, v);
  }
  QByteArray table;
  appendU16(table, 0);
  appendU16(table, quint32(names.size()));
  appendU16(table, quint32(6 + records.size()));
  return table + records + storage;
}

struct Waiting {
  QString file;
  bool served = false;
};
QHash<QString, Waiting>& waiting() {
  static QHash<QString, Waiting> families;
  return families;
}

}  // namespace

QByteArray anchoredByCoordinates(const QByteArray& font, const QString& family) {
  QByteArray data = font;
  Sfnt f{data};
  const auto version = f.u32(0);
  const auto tables = f.u16(4);
  if (!version || !tables || *version != 0x00010000u) return {};
  std::optional<qsizetype> gpos, gposEnd, nameRecord;
  for (quint32 i = 0; i < *tables; ++i) {
    const qsizetype record = 12 + 16 * qsizetype(i);
    const auto tag = f.u32(record), offset = f.u32(record + 8), length = f.u32(record + 12);
    if (!tag || !offset || !length || qsizetype(*offset) + qsizetype(*length) > data.size()) return {};
    if (*tag == 0x47504f53u) {  // 'GPOS'
      gpos = *offset;
      gposEnd = qsizetype(*offset) + *length;
    } else if (*tag == 0x6e616d65u) {  // 'name'
      nameRecord = record;
    }
  }
  if (!nameRecord) return {};
  if (gpos) {
    const AnchorFinder finder(f, *gpos, *gposEnd);
    if (!finder.ok()) return {};
    // The coordinates stand where format 1 has them; the point after them is then unread.
    for (const qsizetype anchor : finder.anchors())
      if (f.u16(anchor) == 2u) f.setU16(anchor, 1);
  }
  // The new name table goes at the end, on a 4-byte boundary, and the directory points to it.
  while (data.size() % 4) data.append('\0');
  const QByteArray names = nameTable(family);
  f.setU32(*nameRecord + 8, quint32(data.size()));
  f.setU32(*nameRecord + 12, quint32(names.size()));
  data.append(names);
  return data;
}

void serveFromFile(const QString& family, const QString& file) {
  Waiting& w = waiting()[family];
  if (w.served) return;
  w.file = file;
}

void ensureServed(const QString& family) {
  auto& families = waiting();
  if (families.isEmpty()) return;
  const auto it = families.find(family);
  if (it == families.end() || it->served) return;
  it->served = true;
  QFile in(it->file);
  const QByteArray copy = in.open(QIODevice::ReadOnly) ? anchoredByCoordinates(in.readAll(), family) : QByteArray();
  const int id = copy.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(copy);
  if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(family))
    print(QStringLiteral("the font %1 cannot be served from %2").arg(family, it->file));
}

}  // namespace platform::fonts
