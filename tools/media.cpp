/*
 * Makes a PNG picture and an MP3 sound for vocabulary words and keeps both in memory. prepareWords
 * turns global word numbers into vocabulary indexes and shares them among threads; each thread
 * runs two child processes for the sound, then outlines, paints and encodes the picture. The
 * results land in m_rendered, from which picture and sound hand out references, so a word has to
 * go through prepareWords first. A failure in a worker is carried back and rethrown to the caller
 * of prepareWords.
 */
#include "media.h"

#include "fonts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>
#include <thread>

extern char** environ;

namespace varnelle {

namespace {

const QColor kWordColour(103, 29, 29);

// Runs a program with its arguments (no shell) and waits; throws on failure.
void run(const std::vector<QByteArray>& argv) {
  // The pointers lead into argv's own byte arrays, so argv must outlive the call; the list ends in
  // a null pointer, as posix_spawn requires.
  std::vector<char*> args;
  for (const QByteArray& a : argv) args.push_back(const_cast<char*>(a.constData()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) throw ContentError(("cannot start " + argv[0]).toStdString());
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw ContentError(("failed: " + argv[0] + " " + argv.back()).toStdString());
}

}  // namespace

QPainterPath wordPicturePath(const QString& word) {
  // The largest size at which the word's outline fits the picture with a
  // margin; long words shrink, short ones stop at the cap.
  const QRectF room(40, 30, kWordPictureWidth - 80, kWordPictureHeight - 60);
  QFont font(fonts::naskh());
  font.setStyleStrategy(QFont::PreferAntialias);
  QPainterPath path;
  for (int size = 320; size >= 40; size -= 8) {
    font.setPixelSize(size);
    path = QPainterPath();
    path.addText(0, 0, font, word);
    const QRectF box = path.boundingRect();
    if (box.width() <= room.width() && box.height() <= room.height()) break;
  }
  // The outline was laid out from the origin, so its ink box is moved to the room's centre (440,
  // 230): a box centred on (100, -50) shifts by (340, 280). If even size 40 does not fit, that
  // last outline is the one centred.
  const QRectF box = path.boundingRect();
  path.translate(room.center() - box.center());
  path.setFillRule(Qt::WindingFill);  // joined letters overlap
  return path;
}

// Table entry a is the colour with alpha a, so a pixel's alpha serves directly as its index: alpha
// 128 becomes byte 128. The source's own red, green and blue are ignored.
QImage onePaletteColour(const QImage& image, const QColor& colour) {
  QImage indexed(image.size(), QImage::Format_Indexed8);
  QList<QRgb> colours;
  for (int a = 0; a < 256; ++a) colours.append(qRgba(colour.red(), colour.green(), colour.blue(), a));
  indexed.setColorTable(colours);
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < argb.height(); ++y) {
    const QRgb* from = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    uchar* to = indexed.scanLine(y);
    for (int x = 0; x < argb.width(); ++x) to[x] = uchar(qAlpha(from[x]));
  }
  return indexed;
}

QImage renderWordPicture(const QString& word) {
  QImage image(kWordPictureWidth, kWordPictureHeight, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory, so it must be cleared before painting.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(wordPicturePath(word), kWordColour);
  painter.end();
  // One colour at 256 levels of cover: a palette picture holds it exactly
  // and takes a third of the bytes.
  return onePaletteColour(image, kWordColour);
}

QByteArray encodePng(const QImage& image, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.setQuality(quality);
  if (!writer.write(image)) throw ContentError("PNG encoding failed: " + writer.errorString().toStdString());
  return bytes;
}

QByteArray speakWord(const QString& word, const QString& workDir, const QString& tag) {
  const QString wav = QDir(workDir).filePath(tag + QStringLiteral(".wav"));
  const QString mp3 = QDir(workDir).filePath(tag + QStringLiteral(".mp3"));
  run({VARNELLE_ESPEAK, "-v", "ar", "-s", "130", "-w", QFile::encodeName(wav), word.toUtf8()});
  run({VARNELLE_LAME, "--quiet", "-m", "m", "-b", "48", "--noreplaygain", "-t", QFile::encodeName(wav),
       QFile::encodeName(mp3)});
  QFile file(mp3);
  if (!file.open(QIODevice::ReadOnly)) throw ContentError("no sound written for " + word.toStdString());
  QByteArray bytes = file.readAll();
  file.close();
  QFile::remove(wav);
  QFile::remove(mp3);
  if (bytes.isEmpty()) throw ContentError("empty sound for " + word.toStdString());
  return bytes;
}

// Only a reference to the vocabulary is kept, so the caller's vector must outlive this object and
// keep its size, which m_rendered takes over here.
WordMedia::WordMedia(const std::vector<VocabularyEntry>& vocabulary)
    : m_vocabulary(vocabulary), m_rendered(vocabulary.size()) {
  fonts::loadFonts();
}

void WordMedia::prepareWords(const std::vector<int>& globalNumbers) {
  std::vector<int> todo;
  std::vector<bool> queued(m_vocabulary.size());
  for (int n : globalNumbers) {
    const int i = vocabularyIndex(n, int(m_vocabulary.size()));
    // Two numbers can share an entry: with 100 entries, 1 and 101 both give index 0. queued keeps
    // it from being listed twice, which would let two threads write one slot.
    if (m_rendered[i].png.isEmpty() && !queued[i]) {
      queued[i] = true;
      todo.push_back(i);
    }
  }
  if (todo.empty()) return;

  QTemporaryDir work;
  if (!work.isValid()) throw ContentError("no temporary folder");
  const QString workDir = work.path();

  // Each worker speaks its word (waiting on two processes) and draws its
  // picture; Qt draws text on images in any thread.
  std::atomic<std::size_t> next{0};
  std::mutex failureLock;
  std::exception_ptr failure;
  auto worker = [&] {
    // next++ hands out each position once, so each slot has a single writer and needs no lock.
    for (std::size_t k; (k = next++) < todo.size();) {
      try {
        Rendered& r = m_rendered[todo[k]];
        const QString& word = m_vocabulary[todo[k]].word;
        r.mp3 = speakWord(word, workDir, QString::number(todo[k]));
        // The picture is stored last, so a word that failed midway keeps an empty png and is taken
        // up again by a later call.
        r.png = encodePng(renderWordPicture(word), 0);
      } catch (...) {
        std::lock_guard lock(failureLock);
        if (!failure) failure = std::current_exception();
        // Moving next to the end stops further words from being handed out; those already begun
        // run on.
        next = todo.size();
      }
    }
  };
  const unsigned count = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 16));
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::min<std::size_t>(count, todo.size()); ++t) threads.emplace_back(worker);
  // The threads must be done before failure is read and before work goes out of scope, which
  // deletes the folder they write to.
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

const WordMedia::Rendered& WordMedia::rendered(int globalNumber) const {
  const Rendered& r = m_rendered.at(vocabularyIndex(globalNumber, int(m_vocabulary.size())));
  if (r.png.isEmpty() || r.mp3.isEmpty())
    throw ContentError("word " + std::to_string(globalNumber) + " was not prepared");
  return r;
}

const QByteArray& WordMedia::picture(int globalNumber) const { return rendered(globalNumber).png; }
const QByteArray& WordMedia::sound(int globalNumber) const { return rendered(globalNumber).mp3; }

}  // namespace varnelle
