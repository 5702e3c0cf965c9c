// Saves pictures of the Sounds window into a folder (not a test): a search with a filter, the
// duplicates of PC memory, a sound's family (sounds-family.png) and a where expression it refuses
// (sounds-where-refused.png); then the search again in the dark theme.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/widgets/CompactStyle.h"
#include "ui/sounds/SoundsWindow.h"
#include "ui/widgets/Theme.h"

using namespace ws;

namespace {

// Waits 100 ms with events running, so that layout and painting still pending from the last change
// are done before the grab. The picture is of the window's own content, without a frame.
void Save(QWidget& window, const QDir& dir, const char* name) {
  QTest::qWait(100);
  const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
  window.grab().save(path);
  std::printf("saved %s\n", qPrintable(path));
}

// A program whose parameters follow from n alone: two calls with the same n differ at most in name
// and category, which is what makes duplicates below. n is split into 7-bit parts, so 200 gives
// params[1] = 72 and params[2] = 1, and slots 0 to 399 all get different parameters.
AStation Program(int n, const char* name, std::int32_t category) {
  AStation p;
  p.params[1] = static_cast<Byte>(n & 0x7f);
  p.params[2] = static_cast<Byte>(n >> 7);
  p.params[0] = static_cast<Byte>((n % 4) << 3);
  p.params[5] = static_cast<Byte>((n * 7) % 64);
  SetProgramName(p, name);
  p.category = category;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setStyle(new ui::CompactStyle);
  QApplication::setFont(ui::EditorFont());
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  // Declared before the store and the window, so it goes last: the window is destroyed first, then
  // the store, then the folder with the database file.
  QTemporaryDir folder;
  SoundStore store(folder.filePath(QStringLiteral("sounds.sqlite")));

  static constexpr std::array<std::pair<const char*, int>, 16> kSounds = {{
      {"Warm Pad", 4}, {"Deep Bass", 1}, {"Saw Lead", 2}, {"Glass Pad", 4}, {"Soft Flute", 3},
      {"Organ Perc", 8}, {"Strings A", 6}, {"Pad Sweep", 4}, {"Acid Line", 1}, {"Brass Stab", 7},
      {"Motion Pad", 9}, {"FM Bell", 10}, {"Arp Pluck", 11}, {"Trance Gate", 13}, {"Noise Hit", 14},
      {"Vocoder Choir", 15}}};
  // The 16 names repeat over the 400 slots, with the round as suffix from the second on: slot 7 is
  // "Pad Sweep", slot 39 is "Pad Sweep 2" (39 % 16 = 7, 39 / 16 = 2).
  std::array<AStation, 400> memory{};
  for (int slot = 0; slot < 400; ++slot) {
    const auto& [name, category] = kSounds[static_cast<std::size_t>(slot % 16)];
    memory[static_cast<std::size_t>(slot)] =
        Program(slot, (std::string(name) + (slot < 16 ? "" : " " + std::to_string(slot / 16))).c_str(), category);
  }
  // The same pads again under the names another set gave them.
  memory[200] = Program(0, "Pad Warm (live)", 4);
  // With slot 7 itself this makes three slots of one sound, 7, 201 and 305, under three names.
  // Slots 0 and 200 make a pair, as do 3 and 399.
  memory[201] = Program(7, "Sweep 2", 4);
  memory[305] = Program(7, "Sweep old", 4);
  memory[399] = Program(3, "Glass", 4);
  store.Record(memory, QStringLiteral("Get All"));
  // The sound of slot 3 once more, now from a file as its source.
  store.Record(std::span(&memory[3], 1), QStringLiteral("/home/me/Sounds/Glass Pad.syx"));
  // IdOf is dereferenced unchecked here and below, so a sound has to be recorded before it is
  // looked up.
  store.SetFavourite(*store.IdOf(memory[0]), true);
  store.SetFavourite(*store.IdOf(memory[7]), true);
  store.SetFavourite(*store.IdOf(memory[39]), true);
  store.SetTags(*store.IdOf(memory[0]), {QStringLiteral("warm"), QStringLiteral("live")});
  store.SetTags(*store.IdOf(memory[7]), {QStringLiteral("evolving")});
  store.SetNote(*store.IdOf(memory[7]), QStringLiteral("filter sweep on the mod wheel"));

  // Warm Pad's family: two mutations, a blend with Glass Pad and a mutation of the first child,
  // none named by the user.
  const auto varied = [](const AStation& base, int step) {
    // Only these two parameters differ from the base. Step 1 gives 57 and 43, step 4 gives 108 and
    // 112; a step of 5 would take params[30] to 135, past 127.
    AStation out = base;
    out.params[44] = static_cast<Byte>(40 + step * 17);
    out.params[30] = static_cast<Byte>(20 + step * 23);
    return out;
  };
  const AStation pad = memory[0], first = varied(pad, 1);
  const std::vector<MadeSound> family = {
      {.program = first, .operation = QStringLiteral("Mutate"), .parents = {{pad, 0.2}}, .seed = 11},
      {.program = varied(pad, 2), .operation = QStringLiteral("Mutate"), .parents = {{pad, 0.35}}, .seed = 12},
      {.program = varied(pad, 3), .operation = QStringLiteral("Blend"), .parents = {{pad, 0.6}, {memory[3], 0.4}}, .seed = {}},
      {.program = varied(first, 4), .operation = QStringLiteral("Mutate"), .parents = {{first, 0.1}}, .seed = 13},
  };
  store.RecordMade(family, QStringLiteral("Mutate"));

  ui::SoundsWindow window(store);
  window.show();
  // Works only after RecordMade, which is what puts this child in the store.
  window.SelectSound(*store.IdOf(first));
  Save(window, dir, "sounds-family");
  // Fields are found by object name; after a rename in the window findChild would return null
  // here.
  auto* where = window.findChild<QLineEdit*>(QStringLiteral("where"));
  where->setText(QStringLiteral("Filter.Rez > 100"));
  // setText alone does not emit returnPressed, so the expression is entered with a real key press,
  // and so is the empty one after it.
  QTest::keyClick(where, Qt::Key_Return);
  Save(window, dir, "sounds-where-refused");
  where->clear();
  QTest::keyClick(where, Qt::Key_Return);
  window.findChild<QLineEdit*>(QStringLiteral("search"))->setText(QStringLiteral("sweep"));
  auto* category = window.findChild<QComboBox*>(QStringLiteral("category"));
  // Looked up by the item's data, not its position: 4 is the category given to the pads above.
  category->setCurrentIndex(category->findData(4));
  Save(window, dir, "sounds-search");

  window.findChild<QLineEdit*>(QStringLiteral("search"))->clear();
  category->setCurrentIndex(0);
  window.ShowDuplicates(memory);
  Save(window, dir, "sounds-duplicates");
  ui::ApplyTheme(ui::Theme::Dark);
  // Back to the first tab, whichever one ShowDuplicates left current.
  window.findChild<QTabWidget*>()->setCurrentIndex(0);
  window.findChild<QLineEdit*>(QStringLiteral("search"))->setText(QStringLiteral("pad"));
  Save(window, dir, "dark-sounds");
  return 0;
}
