// The window's themes: Dark gives a dark palette and paints the program's own colours (a row's
// mark, a tinted caption, the envelope line, Compare's marks, empty check boxes) so that they
// stand out from the dark background; the choice is made in the settings dialog and kept for the
// next start; value boxes show their widest value whole in either theme, under a style sheet too.

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "FormFixture.h"
#include "ui/widgets/EnvelopeGraph.h"
#include "ui/transfers/MidiSettings.h"
#include "ui/common/Preferences.h"
#include "ui/librarian/ProgramListView.h"
#include "ui/widgets/Theme.h"

using namespace ws;

namespace {

double Luminance(const QColor& c) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Enough for marks, lines and large-enough text to read.
constexpr double kReadable = 3.0;

// What the window paints in colours of its own, and the backgrounds they are painted on.
struct Painted {
  QColor window;
  QColor listBase;
  QColor mark;      // the middle of a verified row's mark
  QColor tint;      // the caption "Ext Input Trim", tinted for the external audio input
  QColor envelope;  // the amplitude envelope's line
};

Painted PaintedColours(test::FormFixture& f) {
  // Palette changes reach the widgets as events, and a tint drawn anew is posted after them.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  auto* list = f.Find<ui::ProgramListView>("lvPrograms");
  SynthMemory& synth = f.session.Transfers().Synth();
  synth.Written(0, f.session.Library().Slot(0).params.data());
  synth.Verified(0);
  const QModelIndex name = list->model()->index(0, 1);
  const QImage mark = list->model()->data(name, Qt::DecorationRole).value<QIcon>().pixmap(12, 12).toImage();
  QLabel* trim = nullptr;
  for (QLabel* label : f.form.findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("Ext Input Trim")) trim = label;
  }
  return {f.form.palette().color(QPalette::Window), list->palette().color(QPalette::Base), mark.pixelColor(6, 6),
          trim != nullptr ? trim->palette().color(QPalette::WindowText) : QColor(),
          f.Find<ui::EnvelopeGraph>("ChartAmpEnv")->Colours().series};
}

}  // namespace

class ThemeTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

 private slots:
  void initTestCase() { ws::test::UseEditorLook(); }
  void init() {
    QFile::remove(dir.filePath(QStringLiteral("preferences.ini")));
    ui::UsePreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
  }
  void cleanup() {
    qApp->setStyleSheet(QString());
    ui::ApplyTheme(ui::Theme::System);
  }

  // The window switched while it shows: every colour of its own follows the palette.
  void darkPaintsItsOwnColoursApart() {
    test::FormFixture f;
    f.form.show();
    ui::ApplyTheme(ui::Theme::Light);
    const Painted light = PaintedColours(f);
    QVERIFY(!ui::IsDark(f.form.palette()));
    ui::ApplyTheme(ui::Theme::Dark);
    const Painted dark = PaintedColours(f);
    QVERIFY(ui::IsDark(f.form.palette()));
    QVERIFY(dark.window.lightness() < 80);
    QVERIFY(dark.mark != light.mark);
    QVERIFY(dark.tint != light.tint);
    QVERIFY(dark.envelope != light.envelope);
    QVERIFY2(Contrast(dark.mark, dark.listBase) >= kReadable, qPrintable(dark.mark.name()));
    QVERIFY2(Contrast(dark.tint, dark.window) >= kReadable, qPrintable(dark.tint.name()));
    QVERIFY2(Contrast(dark.envelope, dark.window) >= kReadable, qPrintable(dark.envelope.name()));
    // And back: nothing keeps the dark theme's colours.
    ui::ApplyTheme(ui::Theme::Light);
    const Painted again = PaintedColours(f);
    QCOMPARE(again.tint, light.tint);
    QCOMPARE(again.mark, light.mark);
    QCOMPARE(again.envelope, light.envelope);
  }

  // An empty check box shows its outline on a dark window too.
  void emptyCheckBoxesShowInTheDark() {
    ui::ApplyTheme(ui::Theme::Dark);
    test::FormFixture f;
    auto* protect = f.Find<QCheckBox>("cbProtect");
    protect->setChecked(false);
    QStyleOptionButton option;
    option.initFrom(protect);
    const QRect indicator = protect->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, protect);
    const QImage image = protect->grab().toImage();
    double outline = 1;
    for (int x = indicator.left(); x <= indicator.right(); ++x) {
      const QColor edge = image.pixelColor(x, indicator.top());
      outline = std::max(outline, Contrast(edge, protect->palette().color(QPalette::Window)));
    }
    QVERIFY2(outline >= 2.0, qPrintable(QString::number(outline)));
  }

  // A checked switch (Live, Compare, Keys) looks checked on a dark window: its face stands apart
  // from the same switch unchecked.
  void checkedSwitchesShowInTheDark_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"BtnLive", "BtnCompare", "BtnKeys"}) QTest::newRow(name) << QString::fromLatin1(name);
  }
  void checkedSwitchesShowInTheDark() {
    QFETCH(QString, name);
    ui::ApplyTheme(ui::Theme::Dark);
    test::FormFixture f;
    f.form.show();
    auto* button = f.form.findChild<QToolButton*>(name);
    QVERIFY(button != nullptr);
    button->setEnabled(true);  // Live waits for a port
    const auto face = [button](bool checked) {
      const QSignalBlocker quiet(button);  // the look only: Live or Compare do nothing
      button->setChecked(checked);
      const QImage image = button->grab().toImage();
      return image.pixelColor(3, image.height() / 2);  // inside the frame, left of the text
    };
    const QColor off = face(false);
    const QColor on = face(true);
    QVERIFY2(Contrast(on, off) >= 1.5, qPrintable(QStringLiteral("%1 / %2").arg(on.name(), off.name())));
  }

  // Compare's marks blend the highlight into the background of the theme that shows.
  void compareMarksFollowTheTheme() {
    ui::ApplyTheme(ui::Theme::Light);
    test::FormFixture f;
    f.form.show();
    f.session.Library().SetProgramBuffer(f.session.Library().Slot(5), BufferChange::Replaced, 5);
    auto* level = f.Find<ui::ValueBox>("udVoiceLevel");
    level->setValue(level->value() == 0 ? 1 : 0);
    f.Find<QAbstractButton>("BtnCompare")->click();
    QVERIFY(level->property(ui::kComparedDiffersProperty).toBool());
    const QColor light = level->palette().color(QPalette::Base);
    ui::ApplyTheme(ui::Theme::Dark);
    // The marks are drawn anew once the palette change has reached the box.
    QTRY_VERIFY(level->palette().color(QPalette::Base) != light);
    const QPalette dark = level->palette();
    QVERIFY2(Contrast(dark.color(QPalette::Text), dark.color(QPalette::Base)) >= 4.5,
             qPrintable(dark.color(QPalette::Base).name()));
  }

  // The choice shows at once, Cancel takes it back, OK keeps it for the next start.
  void choiceKeptForTheNextStart() {
    test::FormFixture f;
    {
      ui::MidiSettingsDialog dialog(f.session, &f.form);
      auto* theme = dialog.findChild<QComboBox*>(QStringLiteral("Theme"));
      QCOMPARE(theme->currentText(), QStringLiteral("System"));
      theme->setCurrentText(QStringLiteral("Dark"));
      QVERIFY(ui::IsDark(QApplication::palette()));
      dialog.reject();
      QVERIFY(!ui::IsDark(QApplication::palette()));
      QCOMPARE(ui::StoredTheme(), ui::Theme::System);
    }
    {
      ui::MidiSettingsDialog dialog(f.session, &f.form);
      dialog.findChild<QComboBox*>(QStringLiteral("Theme"))->setCurrentText(QStringLiteral("Dark"));
      dialog.accept();
    }
    // As the next start reads it, from the settings file alone.
    ui::ApplyTheme(ui::Theme::System);
    ui::UsePreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
    QCOMPARE(ui::StoredTheme(), ui::Theme::Dark);
    ui::ApplyTheme(ui::StoredTheme());
    test::FormFixture next;
    QVERIFY(ui::IsDark(next.form.palette()));
    ui::MidiSettingsDialog dialog(next.session, &next.form);
    QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("Theme"))->currentText(), QStringLiteral("Dark"));
  }

  // A box at its smallest holds its widest value, "-64" in -64..63, whole.
  void valueBoxesFitTheirWidestValue_data() {
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("styleSheet");
    // A style sheet's box for a value box knows nothing of the text it has to hold.
    const QString darkSheet = QStringLiteral("QWidget { background: #2b2d31; color: #e2e4e8; }");
    QTest::newRow("light") << static_cast<int>(ui::Theme::Light) << QString();
    QTest::newRow("dark") << static_cast<int>(ui::Theme::Dark) << QString();
    QTest::newRow("dark style sheet") << static_cast<int>(ui::Theme::Dark) << darkSheet;
  }
  void valueBoxesFitTheirWidestValue() {
    QFETCH(int, theme);
    QFETCH(QString, styleSheet);
    ui::ApplyTheme(static_cast<ui::Theme>(theme));
    qApp->setStyleSheet(styleSheet);
    for (const auto& [minimum, maximum, widest] :
         {std::tuple{-64, 63, "-64"}, std::tuple{0, 127, "127"}, std::tuple{100, 499, "499"}}) {
      ui::ValueBox box;
      box.setRange(minimum, maximum);
      box.resize(box.minimumSizeHint());
      box.show();
      const QSize needed(box.fontMetrics().horizontalAdvance(QString::fromLatin1(widest)), box.fontMetrics().height());
      const QSize field = box.ValueField().size();
      const QString sizes = QStringLiteral("%1: %2 x %3 px for %4 x %5 px")
                                .arg(widest)
                                .arg(field.width())
                                .arg(field.height())
                                .arg(needed.width())
                                .arg(needed.height());
      QVERIFY2(field.width() >= needed.width() && field.height() >= needed.height(), qPrintable(sizes));
    }
  }
};

QTEST_MAIN(ThemeTest)
#include "ThemeTest.moc"
