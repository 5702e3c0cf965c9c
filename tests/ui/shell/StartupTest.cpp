// Start-up: the command line; the flavour from the option, the setting or the question; the
// desktop identity and icon; the splash windows and about boxes with the product name and
// version; an escaping exception in the error box.

#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "FormFixture.h"
#include "app/AboutBox.h"
#include "app/FlavourQuestion.h"
#include "app/Settings.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "app/Version.h"

using namespace ws;
using namespace ws::app;

namespace {

// Runs `act` on the next modal dialog once it is up, then closes it.
template <class Act>
void OnModal(Act act) {
  // The timer fires once an event loop runs, which is the one inside the dialog, so OnModal has to
  // be called before the blocking call that opens it. The act is captured by copy because OnModal
  // returns first; whatever the act itself holds by reference must outlive the dialog.
  QTimer::singleShot(0, [act] {
    ws::test::WaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
    // The act has to end the dialog itself, or the call that opened it does not return. It gets
    // null if no dialog came up within the wait.
    act(QApplication::activeModalWidget());
  });
}

// The tables below write the flavour as 0 (A-Station), 1 (K-Station) or -1 (none).
int Code(std::optional<Flavour> flavour) { return flavour ? static_cast<int>(*flavour) : -1; }

// Throws out of its handler for QEvent::User alone; other events take the normal path, so creating
// and destroying the object stays harmless.
class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("the program stumbled");
    return QObject::event(e);
  }
};

}  // namespace

// Tests start-up from parsing to dialogs. The parsing slots compare plain return values, while the
// dialog slots first arm OnModal, then make the blocking call and check what the act noted.
// Settings files share one temporary directory, so the slots use different file names to keep a
// stored answer from one out of another.
class StartupTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

 private slots:
  void initTestCase() { ws::test::UseEditorLook(); }
  // Runs after each row, also a failed one, so a flavour set by splash or aboutBox does not leak.
  void cleanup() { SetEditorFlavour(std::nullopt); }

  void flavourOption_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("flavour");
    QTest::addColumn<bool>("error");
    QTest::newRow("none") << QStringList{"waystation"} << -1 << false;
    QTest::newRow("a") << QStringList{"waystation", "--flavour", "a"} << 0 << false;
    // The letter counts in either case, and the joined form equals the separate one: --flavour=K
    // gives code 1.
    QTest::newRow("K=") << QStringList{"waystation", "--flavour=K"} << 1 << false;
    QTest::newRow("other") << QStringList{"waystation", "--flavour", "x"} << -1 << true;
    // An option with nothing behind it is an error, unlike the "none" row, which also gives -1 but
    // leaves the message empty.
    QTest::newRow("missing") << QStringList{"waystation", "--flavour"} << -1 << true;
  }
  void flavourOption() {
    QFETCH(QStringList, arguments);
    QFETCH(int, flavour);
    QFETCH(bool, error);
    QString message;
    // The call fills the message, so it has to come before the check of the message below.
    QCOMPARE(Code(FlavourOption(arguments, message)), flavour);
    QCOMPARE(!message.isEmpty(), error);
  }

  // Unlike flavourOption, these rows fix the exact error text and what the other fields hold
  // beside an error.
  void startupOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("flavour");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << QStringList{"waystation"} << -1 << "" << "";
    QTest::newRow("file") << QStringList{"waystation", "Bank.asa"} << -1 << "Bank.asa" << "";
    QTest::newRow("flavour and file") << QStringList{"waystation", "--flavour", "k", "Pad.vxp"} << 1
                                      << "Pad.vxp" << "";
    QTest::newRow("file and flavour=") << QStringList{"waystation", "Pad.syx", "--flavour=a"} << 0
                                       << "Pad.syx" << "";
    // Behind "--" a leading dash no longer makes an option, so -odd.syx is the file.
    QTest::newRow("after --") << QStringList{"waystation", "--", "-odd.syx"} << -1 << "-odd.syx" << "";
    // The first file stays in the result beside the error, and the message names both.
    QTest::newRow("two files") << QStringList{"waystation", "a.syx", "b.syx"} << -1 << "a.syx"
                               << "One file at a time: \"a.syx\" and \"b.syx\"";
    QTest::newRow("unknown option") << QStringList{"waystation", "--loud"} << -1 << ""
                                    << "Unknown option --loud (see waystation --help)";
    // The file behind the bad value is not taken: a.syx is on the line, yet the file stays empty.
    QTest::newRow("bad flavour") << QStringList{"waystation", "--flavour", "x", "a.syx"} << -1 << ""
                                 << "--flavour takes a or k, not \"x\"";
  }
  void startupOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(int, flavour);
    QFETCH(QString, file);
    QFETCH(QString, error);
    const StartupOptions options = ParseStartupOptions(arguments);
    QCOMPARE(Code(options.flavour), flavour);
    QCOMPARE(options.file, file);
    QCOMPARE(options.error, error);
  }

  void helpAndVersion() {
    // An empty text means a normal start, with nothing to print.
    QVERIFY(HelpOrVersionText({"waystation", "Bank.asa"}).isEmpty());
    // Here --help is a file name, because it stands behind "--".
    QVERIFY(HelpOrVersionText({"waystation", "--", "--help"}).isEmpty());
    // Help is found behind other options too, not just as the first argument.
    QVERIFY(HelpOrVersionText({"waystation", "--flavour", "k", "--help"}).startsWith("usage: waystation"));
    QVERIFY(HelpOrVersionText({"waystation", "-h"}).contains("--version"));
    QCOMPARE(HelpOrVersionText({"waystation", "--version"}),
             QStringLiteral("waystation %1.%2.%3.%4\n")
                 .arg(WAYSTATION_VERSION_MAJOR).arg(WAYSTATION_VERSION_MINOR)
                 .arg(WAYSTATION_VERSION_PATCH).arg(WAYSTATION_VERSION_TWEAK));
  }

  // The desktop finds the entry of the windows, and the icon comes from inside the program in
  // every size the menus use.
  void desktopIdentity() {
    SetDesktopEntry();
    SetProgramIcon();
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.waystation.Waystation"));
    const QIcon icon = QApplication::windowIcon();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      // The size itself must be listed, since pixmap() alone could scale a larger picture down and
      // hide a missing one.
      QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
      QCOMPARE(icon.pixmap(size).toImage().size(), QSize(size, size));
    }
    // Not a blank square: the drawing's blue panel is in the middle.
    const QImage middle = icon.pixmap(48).toImage();
    // A transparent, white or grey pixel has equal blue and red and would fail here.
    QVERIFY(qBlue(middle.pixel(24, 24)) > qRed(middle.pixel(24, 24)));
  }

  // Asked once: the answer is stored and the next start takes it without asking; the option
  // wins for one run without changing what is stored.
  void flavourAskedOnce() {
    AppSettings settings(dir.filePath(QStringLiteral("asked.ini")));
    QString title;
    // Armed before ChooseFlavour, which blocks until the question is answered. The title is read
    // before the click, while the dialog is still there.
    OnModal([&title](QWidget* w) {
      auto* question = qobject_cast<FlavourQuestion*>(w);
      title = w->windowTitle();
      if (question != nullptr) question->KStationButton->click();
    });
    QCOMPARE(ChooseFlavour(std::nullopt, settings), Flavour::KStation);
    QCOMPARE(title, QStringLiteral("Waystation"));
    // A second object on the same file shows that the answer reached the file and not just the
    // first object's memory.
    AppSettings again(dir.filePath(QStringLiteral("asked.ini")));
    QCOMPARE(again.StoredFlavour(), Flavour::KStation);
    // No act is armed for this call, so a question appearing here would be left unanswered.
    QCOMPARE(ChooseFlavour(std::nullopt, again), Flavour::KStation);
    QCOMPARE(ChooseFlavour(Flavour::AStation, again), Flavour::AStation);
    QCOMPARE(again.StoredFlavour(), Flavour::KStation);
  }

  // Closed or escaped: no flavour (the program then quits) and nothing stored.
  void flavourQuestionClosed_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("closed") << false;
    QTest::newRow("Escape") << true;
  }
  void flavourQuestionClosed() {
    QFETCH(bool, escape);
    // Both rows use this file, which works because neither may store anything; a stored flavour
    // would keep the question from appearing in the second row.
    AppSettings settings(dir.filePath(QStringLiteral("closed.ini")));
    OnModal([escape](QWidget* w) {
      if (escape) {
        QTest::keyClick(w, Qt::Key_Escape);
      } else {
        w->close();
      }
    });
    QCOMPARE(ChooseFlavour(std::nullopt, settings), std::nullopt);
    QVERIFY(!settings.StoredFlavour());
  }

  void version() {
    const ProgramVersion v = ReadProgramVersion();
    QCOMPARE(VersionText(v), QStringLiteral("Version: %1.%2.%3.%4")
                                 .arg(WAYSTATION_VERSION_MAJOR).arg(WAYSTATION_VERSION_MINOR)
                                 .arg(WAYSTATION_VERSION_PATCH).arg(WAYSTATION_VERSION_TWEAK));
    // Four different fixed numbers reveal swapped parts, which the build's own version might not.
    QCOMPARE(VersionText({1, 4, 12, 47}), QStringLiteral("Version: 1.4.12.47"));
  }

  void splash() {
    const ProgramVersion v{1, 4, 12, 47};
    SetEditorFlavour(Flavour::AStation);
    QWidget* a = ShowSplash(Flavour::AStation, v);
    // The cast checks that the flavour picked the right window class; the other class would give
    // null.
    auto* splashA = qobject_cast<TFormSplashA*>(a);
    QVERIFY(splashA != nullptr);
    QCOMPARE(splashA->lblProductName->text().toStdString(), FullProgramName(Flavour::AStation));
    QCOMPARE(splashA->lblVersion->text(), QStringLiteral("Version: 1.4.12.47"));
    a->close();
    SetEditorFlavour(Flavour::KStation);
    QWidget* k = ShowSplash(Flavour::KStation, v);
    auto* splashK = qobject_cast<TFormSplashK*>(k);
    QVERIFY(splashK != nullptr);
    QCOMPARE(splashK->Label1->text(), QStringLiteral("Waystation for K-Station"));
    QCOMPARE(splashK->lblVersion->text(), QStringLiteral("Version: 1.4.12.47"));
    k->close();
    // With no flavour there is no splash window, so callers must expect null.
    QCOMPARE(ShowSplash(std::nullopt, v), nullptr);
  }

  void aboutBox_data() {
    QTest::addColumn<std::optional<Flavour>>("flavour");
    QTest::addColumn<QString>("box");
    QTest::newRow("A-Station") << std::optional(Flavour::AStation) << "AboutBoxA";
    QTest::newRow("K-Station") << std::optional(Flavour::KStation) << "AboutBoxK";
    // With no flavour set, the A box is the one shown.
    QTest::newRow("unset") << std::optional<Flavour>() << "AboutBoxA";
  }
  void aboutBox() {
    QFETCH(std::optional<Flavour>, flavour);
    QFETCH(QString, box);
    // The expected text below calls FullProgramName() without a flavour, so the process-wide one
    // must match the row first.
    SetEditorFlavour(flavour);
    QWidget owner;
    // Two openings build two boxes in turn, each with the current texts.
    for (int i = 0; i < 2; ++i) {
      QString seen;
      OnModal([&seen](QWidget* w) {
        auto* about = qobject_cast<AboutBox*>(w);
        seen = w->objectName() + QLatin1Char('|') + w->windowTitle() + QLatin1Char('|') +
               about->lblProductName->text() + QLatin1Char('|') + about->lblVersion->text();
        about->OKButton->click();
      });
      ShowAboutBox(flavour, {1, 4, 12, 47}, &owner);
      QCOMPARE(seen, box + QStringLiteral("|About|Product Name: ") +
                         QString::fromStdString(FullProgramName()) + QStringLiteral("|Version: 1.4.12.47"));
      // Each box must be gone from its owner when the call returns, or every opening would leave
      // one more behind.
      QVERIFY(owner.findChildren<AboutBox*>().isEmpty());
    }
  }

  void kBoxIsWider() {
    // Declared before the boxes so that it is destroyed after them; an owner that went first would
    // delete children living on the stack.
    QWidget owner;
    TAboutBoxA a({}, &owner);
    TAboutBoxK k({}, &owner);
    QVERIFY(k.width() > a.width());
  }

  // An exception that escapes an event handler is shown in the error box and the program runs on.
  void escapingException() {
    QString seen;
    OnModal([&seen](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      seen = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    // The act above is already waiting, because sendEvent returns only after the error box is
    // closed.
    Thrower thrower;
    QEvent event(QEvent::User);
    // False means the event counts as not handled; reaching this comparison at all shows that the
    // exception stopped inside sendEvent.
    QCOMPARE(QApplication::sendEvent(&thrower, &event), false);
    QCOMPARE(seen, QStringLiteral("the program stumbled"));
  }
};

// Written out instead of QTEST_MAIN, which would create a plain QApplication; escapingException
// needs WaystationApplication, as the exception is caught on the application's side of sendEvent.
int main(int argc, char** argv) {
  WaystationApplication application(argc, argv);
  StartupTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "StartupTest.moc"
