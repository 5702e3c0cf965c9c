// Saves pictures of the window for the screenshot script, on whatever screen it is started on
// (the script starts it on a desktop screen at pixel ratios 1 and 2 and on a 1366 x 768 laptop):
//   ui_window_shots FOLDER NAME
// NAME.png is the window as the screen shows it; where it shows whole, NAME-values.png the
// groups "Main" and "OSC 1" close up, with a number being typed into one of the value boxes.

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>

#include "FormFixture.h"
#include "model/Flavour.h"

using namespace ws;

namespace {

void Save(const QPixmap& picture, const QDir& dir, const QString& name) {
  const QString path = dir.filePath(name + QStringLiteral(".png"));
  picture.save(path);
  std::printf("saved %s\n", qPrintable(path));
}

AStation SomeProgram() {
  AStation record;
  for (std::size_t i = 0; i < record.params.size(); ++i) record.params[i] = static_cast<Byte>((i * 37 + 11) % 128);
  SetProgramName(record, "Warm Pad");
  record.category = 4;
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ws::test::UseEditorLook();
  if (argc < 3) {
    std::fprintf(stderr, "usage: ui_window_shots FOLDER NAME\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  const QString name = QString::fromLocal8Bit(argv[2]);
  SetEditorFlavour(Flavour::AStation);

  ws::test::FormFixture f;
  f.Show(SomeProgram());
  if (!f.ShowWithDeviceLists()) return 1;
  QTest::qWait(100);
  Save(f.form.grab(), dir, name);

  // Where the window scrolls, the close-up is the same as on a larger screen.
  if (f.form.size() != f.rooms.widgets->content->size()) return 0;
  // A number being typed into a box, which has the focus.
  auto* typed = f.Find<ui::ValueBox>("udOsc1PW");
  typed->setFocus();
  QTest::keyClicks(typed, QStringLiteral("-12"));
  QTest::qWait(50);
  QWidget* main = f.rooms.widgets->editor.mainGroup;
  QWidget* osc1 = typed->parentWidget();
  const QRect area = QRect(main->mapTo(&f.form, QPoint(0, 0)), main->size())
                         .united(QRect(osc1->mapTo(&f.form, QPoint(0, 0)), osc1->size()));
  Save(f.form.grab(area), dir, name + QStringLiteral("-values"));
  return 0;
}
