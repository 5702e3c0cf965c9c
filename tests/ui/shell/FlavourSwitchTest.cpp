// Switching to the other synthesizer model from the window: only on the user's word, and only
// once the window closed.

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "FormFixture.h"
#include "app/FlavourSwitch.h"
#include "app/Settings.h"

using namespace ws;
using ws::test::FormFixture;

// Runs two tables: command lines go through RestartArguments, and models go through a real window
// whose BtnFlavour is clicked and whose question is then answered. QTest calls a slot once for
// each row of its _data table and runs cleanup after every row, so the process-wide flavour set by
// one row never reaches the next. The settings file lies in a directory the rows share, which is
// why the window test stores its own starting flavour first.
class FlavourSwitchTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

 private slots:
  void initTestCase() { ws::test::UseEditorLook(); }
  void cleanup() { SetEditorFlavour(std::nullopt); }

  void restartArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("kept");
    const QString program = QStringLiteral("/usr/bin/waystation");
    // The program's own path is not part of the result, so a bare start gives an empty list.
    QTest::newRow("none") << QStringList{program} << QStringList{};
    QTest::newRow("file kept") << QStringList{program, QStringLiteral("a.asa")} << QStringList{QStringLiteral("a.asa")};
    // The separate value goes together with its option; a leftover "a" would be read as a file
    // name beside a.asa.
    QTest::newRow("flavour and value dropped")
        << QStringList{program, QStringLiteral("--flavour"), QStringLiteral("a"), QStringLiteral("a.asa")}
        << QStringList{QStringLiteral("a.asa")};
    // The joined form is a single argument, so what follows it stays, in its order.
    QTest::newRow("flavour= dropped") << QStringList{program, QStringLiteral("--flavour=k"), QStringLiteral("-style"),
                                                     QStringLiteral("fusion")}
                                      << QStringList{QStringLiteral("-style"), QStringLiteral("fusion")};
    // The "--" must be kept as well: without it the restarted program would read --flavour=k as an
    // option.
    QTest::newRow("a file after -- is a file")
        << QStringList{program, QStringLiteral("--"), QStringLiteral("--flavour=k")}
        << QStringList{QStringLiteral("--"), QStringLiteral("--flavour=k")};
  }
  void restartArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, kept);
    QCOMPARE(app::RestartArguments(arguments), kept);
  }

  // The question comes before anything is stored: No keeps the model and the window; Yes stores
  // the other model, closes the window and asks for the restart.
  void switchAsksToRestart_data() {
    QTest::addColumn<Flavour>("current");
    QTest::addColumn<bool>("restart");
    QTest::newRow("A, later") << Flavour::AStation << false;
    QTest::newRow("A, now") << Flavour::AStation << true;
    QTest::newRow("K, now") << Flavour::KStation << true;
  }
  void switchAsksToRestart() {
    QFETCH(Flavour, current);
    QFETCH(bool, restart);
    SetEditorFlavour(current);
    const Flavour other = current == Flavour::AStation ? Flavour::KStation : Flavour::AStation;
    const QString otherName = other == Flavour::KStation ? QStringLiteral("K-Station") : QStringLiteral("A-Station");
    app::AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    // Gives the No row a stored value that must survive, and replaces what an earlier row left in
    // the same file.
    settings.StoreFlavour(current);
    auto f = std::make_unique<FormFixture>();
    const app::FlavourSwitch* flavourSwitch = new app::FlavourSwitch(f->form, settings);
    f->form.show();
    auto* button = f->Find<QPushButton>("BtnFlavour");
    QVERIFY(button->isVisible());
    QCOMPARE(button->toolTip(), QStringLiteral("Switch to the %1: the window restarts to serve it").arg(otherName));
    QTest::mouseClick(button, Qt::LeftButton);
    // The click has returned while the question is still up, so the box can be answered from here,
    // with no timer.
    QMessageBox* question = f->VisibleBox("RestartQuestion");
    QVERIFY(question != nullptr);
    QCOMPARE(question->text(), QStringLiteral("Switch to the %1? The window restarts to serve it.").arg(otherName));
    QCOMPARE(settings.StoredFlavour(), std::optional<Flavour>(current));
    question->button(restart ? QMessageBox::Yes : QMessageBox::No)->click();
    // Lets events queued by the answer run before the result is read.
    QTest::qWait(20);
    // For "A, now" the file holds K-Station from here on while EditorFlavour still says A-Station;
    // for "A, later" both stay at A-Station.
    QCOMPARE(settings.StoredFlavour(), std::optional<Flavour>(restart ? other : current));
    QCOMPARE(flavourSwitch->RestartWanted(), restart);
    QCOMPARE(f->form.isVisible(), !restart);
    QCOMPARE(EditorFlavour(), std::optional<Flavour>(current));  // this run keeps its model
  }
};

QTEST_MAIN(FlavourSwitchTest)
#include "FlavourSwitchTest.moc"
