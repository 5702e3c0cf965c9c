#include "app/Startup.h"

#include <QIcon>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "app/AboutBox.h"
#include "platform/DisplayWait.h"
#include "app/FlavourQuestion.h"
#include "app/FlavourSwitch.h"
#include "app/Settings.h"
#include "app/SoundKeeping.h"
#include "app/Splash.h"
#include "app/Version.h"
#include "platform/EndOnSignals.h"
#include "midi/MidiService.h"
#include "model/Flavour.h"
#include "sounds/SoundStore.h"
#include "transfers/Session.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/CompactStyle.h"
#include "ui/transfers/DeviceLists.h"
#include "ui/transfers/TransferCommands.h"
#include "ui/editor/EditKeeping.h"
#include "ui/librarian/FileCommands.h"
#include "ui/common/ProblemBox.h"
#include "ui/common/StatusLine.h"
#include "ui/librarian/Recovery.h"
#include "ui/widgets/Theme.h"

namespace ws::app {
namespace {

// Runs `then` once, just after the first paint of `window`, or a second after it was shown when
// it is not painted (started minimized): what the window does not show waits for it.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QWidget& window, std::function<void()> then) : QObject(&window), then_(std::move(then)) {
    window.installEventFilter(this);
    QTimer::singleShot(std::chrono::seconds(1), this, &AfterFirstPaint::Run);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    // The paint is under way: what follows runs as soon as it is on the screen, which no signal
    // tells.
    if (event->type() == QEvent::Paint) QTimer::singleShot(0, this, &AfterFirstPaint::Run);
    return false;
  }

 private:
  void Run() {
    if (!then_) return;
    parent()->removeEventFilter(this);
    std::function<void()> then = std::move(then_);
    then_ = nullptr;
    then();
  }

  std::function<void()> then_;
};

}  // namespace

WaystationApplication::WaystationApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool WaystationApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowException(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowException(QString());
  }
  return false;
}

void ShowException(const QString& message) {
  ui::ShowProblemAndWait(nullptr,
                         {.icon = QMessageBox::Critical, .title = QApplication::applicationDisplayName(), .text = message});
}

std::optional<Flavour> FlavourOption(const QStringList& arguments, QString& error) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    QString value;
    if (arguments[i] == QStringLiteral("--flavour") && i + 1 < arguments.size()) {
      value = arguments[i + 1];
    } else if (arguments[i].startsWith(QStringLiteral("--flavour="))) {
      value = arguments[i].mid(10);
    } else if (arguments[i] == QStringLiteral("--flavour")) {
      error = QStringLiteral("--flavour needs a or k");
      return std::nullopt;
    } else {
      continue;
    }
    if (const auto flavour = ParseFlavour(value.toStdString())) return flavour;
    error = QStringLiteral("--flavour takes a or k, not \"%1\"").arg(value);
    return std::nullopt;
  }
  return std::nullopt;
}

StartupOptions ParseStartupOptions(const QStringList& arguments) {
  StartupOptions options;
  options.flavour = FlavourOption(arguments, options.error);
  if (!options.error.isEmpty()) return options;
  bool optionsEnded = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (!optionsEnded) {
      if (a == QStringLiteral("--")) {
        optionsEnded = true;
        continue;
      }
      if (a == QStringLiteral("--flavour")) {
        ++i;  // its value was read above
        continue;
      }
      if (a.startsWith(QStringLiteral("--flavour="))) continue;
      if (a.size() > 1 && a.startsWith(QLatin1Char('-'))) {
        options.error = QStringLiteral("Unknown option %1 (see waystation --help)").arg(a);
        return options;
      }
    }
    if (!options.file.isEmpty()) {
      options.error = QStringLiteral("One file at a time: \"%1\" and \"%2\"").arg(options.file, a);
      return options;
    }
    options.file = a;
  }
  return options;
}

QString HelpOrVersionText(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QStringLiteral("--")) break;
    if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
      return QStringLiteral(
          "usage: waystation [--flavour a|k] [FILE]\n"
          "       waystation --help | --version\n"
          "\n"
          "The editor and librarian window for the A-Station and K-Station synthesizers.\n"
          "\n"
          "  --flavour a|k  edit the A-Station (a) or the K-Station (k) for this run only\n"
          "  FILE           a library (.asa), a program (.vxp) or a SysEx file (.syx) to open\n"
          "  --help         print this text and exit\n"
          "  --version      print the version and exit\n"
          "\n"
          "The toolkit's own options (-platform NAME, -style NAME, ...) are taken as well.\n");
    }
    if (a == QStringLiteral("--version")) {
      const ProgramVersion v = ReadProgramVersion();
      return QString::asprintf("waystation %d.%d.%d.%d\n", v.major, v.minor, v.release, v.build);
    }
  }
  return {};
}

void SetDesktopEntry() { QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId)); }

void SetProgramIcon() {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
  }
  QApplication::setWindowIcon(icon);
}

std::optional<Flavour> ChooseFlavour(std::optional<Flavour> option, AppSettings& settings) {
  if (option) return *option;
  if (const auto stored = settings.StoredFlavour()) return *stored;
  if (QApplication::windowIcon().isNull()) SetProgramIcon();
  FlavourQuestion question;
  question.exec();
  if (const auto choice = question.Choice()) settings.StoreFlavour(*choice);
  return question.Choice();
}

int RunWaystation(int argc, char** argv) {
  // Help and version need no display, so they are answered before the application exists.
  QStringList rawArguments;
  for (int i = 0; i < argc; ++i) rawArguments << QString::fromLocal8Bit(argv[i]);
  if (const QString text = HelpOrVersionText(rawArguments); !text.isEmpty()) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
  }

  const ProgramVersion version = ReadProgramVersion();
  if (DisplayStaysAway(argc, argv, std::chrono::seconds(5))) {
    std::fprintf(stderr, "waystation: the X display %s accepts no connection\n", qgetenv("DISPLAY").constData());
    return 1;
  }
  std::optional<RestartOnRefusedDisplay> restart(std::in_place, argc, argv);
  WaystationApplication application(argc, argv);
  restart.reset();
  QApplication::setApplicationName(QStringLiteral("Waystation"));
  SetDesktopEntry();
  QApplication::setStyle(new ui::CompactStyle);
  QApplication::setFont(ui::EditorFont());
  ui::ApplyTheme(ui::StoredTheme());

  // The application took its own options (-platform, -style, ...) out of the arguments.
  const StartupOptions options = ParseStartupOptions(QApplication::arguments());
  if (!options.error.isEmpty()) {
    std::fprintf(stderr, "waystation: %s\n", options.error.toLocal8Bit().constData());
    SetProgramIcon();
    ui::ShowProblemAndWait(nullptr, {.icon = QMessageBox::Critical, .title = QStringLiteral("Waystation"), .text = options.error});
    return 2;
  }
  AppSettings settings;
  // Closed or escaped unanswered: the program quits, nothing stored, no run without a device.
  const std::optional<Flavour> flavour = ChooseFlavour(options.flavour, settings);
  if (!flavour) return 0;
  SetEditorFlavour(flavour);

  try {
    QWidget* splash = ShowSplash(EditorFlavour(), version);
    MidiService midi;
    Session session(midi);
    ui::Rooms rooms;
    ui::MainWindow form(session, rooms);
    rooms.transfers->Devices().SetMemory(&settings);
    const FlavourSwitch* flavourSwitch = new FlavourSwitch(form, settings);
    QObject::connect(&form, &ui::MainWindow::aboutRequested, &form,
                     [&form, version] { ShowAboutBox(EditorFlavour(), version, &form); });
    form.show();
    if (splash != nullptr) splash->close();
    // Opening the sound database takes as long as painting the window: it, the icon, the work a
    // run that ended without Close left and a file named on the command line follow the first
    // paint.
    // The work left is offered before anything else changes PC memory.
    std::optional<SoundStore> sounds;
    std::optional<SoundKeeping> keeping;
    ui::RecoveryKeeper* recovery = nullptr;
    // Ended from outside (the session ends, Ctrl+C): unsaved work goes to the recovery folder
    // instead of a question nobody may be there to answer.
    // A transfer stopped on the way says how far it came there and on stderr.
    const EndOnSignals ending([&recovery, &rooms](const char* signalName) {
      const ui::EndingWithoutClose ended = ui::EndWithoutClose(rooms, recovery, QStringLiteral("by %1").arg(QLatin1String(signalName)));
      std::fprintf(stderr, "waystation: ended by %s%s%s\n", signalName,
                   ended.kept ? "; the unsaved work is kept and offered at the next start" : "",
                   ended.stopped.isEmpty() ? "" : qPrintable(QStringLiteral(". ") + ended.stopped));
      // Every event loop ends, open dialogs' too; unlike quit(), a window cannot refuse it.
      QCoreApplication::exit(0);
    });
    new AfterFirstPaint(form, [&] {
      if (QApplication::windowIcon().isNull()) SetProgramIcon();
      // The window stops while a write waits, so it waits less than the command line does.
      sounds.emplace(SoundStore::DefaultPath(),
                     SoundLockWait{std::chrono::seconds(5), [&rooms](const QString& text) { rooms.status->Show(text); }});
      keeping.emplace(session, form, rooms, *sounds);
      recovery = ui::KeepWindowRecovery(form, session.Library(), rooms, ui::DefaultRecoveryFolder());
      if (!options.file.isEmpty()) rooms.files->OpenFile(options.file);
      rooms.files->ReopenLastLibrary();
    });
    QApplication::exec();
    if (flavourSwitch->RestartWanted()) QProcess::startDetached(QCoreApplication::applicationFilePath(), RestartArguments(rawArguments));
  } catch (const std::exception& e) {
    ShowException(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowException(QString());
  }
  return 0;
}

}  // namespace ws::app
