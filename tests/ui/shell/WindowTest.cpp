// The window as a whole: its size on screens with and without room for it, at any pixel ratio
// and with a wider font, nothing clipped or overlapping, the focus order, the names, the caption
// colours, and the MIDI buttons' enabled states.

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextDocument>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyleOptionComboBox>
#include <QTest>

#include <memory>

#include "FormFixture.h"
#include "ui/common/MidiControls.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/EnvelopeGraph.h"
#include "ui/widgets/Theme.h"

using namespace ws;
using ws::test::FormFixture;

namespace {

constexpr QSize kWindowSize(1018, 739);
// What a window manager's title bar and borders take, as the window allows for them.
constexpr QSize kFrame(8, 36);

// Our own widgets; the parts Qt builds inside a spin box, combo box, list or scroll area, and the
// scroll area that carries the whole window, are not laid out by the window.
bool IsLaidOut(const QWidget* w) {
  if (w->objectName().startsWith(QStringLiteral("qt_")) || w->objectName().startsWith(QStringLiteral("form"))) {
    return false;
  }
  // An overlay that only draws over the controls (the lock frames) takes no room of its own.
  if (w->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
  for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
    if (p->objectName().startsWith(QStringLiteral("qt_scrollarea_")) &&
        p->objectName() != QStringLiteral("qt_scrollarea_viewport")) {
      return false;
    }
    if (qobject_cast<const QAbstractScrollArea*>(p) != nullptr &&
        p->objectName() != QStringLiteral("formScroller")) {
      return false;
    }
  }
  return !w->isWindow() && w->window()->objectName() == QStringLiteral("AStationForm") &&
         w->isVisibleTo(w->window());
}

QString Describe(const QWidget* w) {
  return QStringLiteral("%1 %2 \"%3\"")
      .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
           w->property("text").toString() + w->property("title").toString());
}

// Every control gets at least the room its text needs, lies within its parent and touches no
// sibling; so do the captions a group draws itself.
void CheckNothingClipped(QWidget& form) {
  int checked = 0;
  for (QWidget* w : form.findChildren<QWidget*>()) {
    if (!IsLaidOut(w)) continue;
    ++checked;
    const QString what = Describe(w);
    QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), qPrintable(what + " leaves its parent"));
    const QSize need = w->minimumSizeHint();
    if (need.isValid() && !qobject_cast<QAbstractScrollArea*>(w)) {
      QVERIFY2(w->width() >= need.width() && w->height() >= need.height(),
               qPrintable(what + QStringLiteral(" is %1x%2, needs %3x%4")
                                     .arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height())));
    }
    for (QObject* o : w->parentWidget()->children()) {
      auto* sibling = qobject_cast<QWidget*>(o);
      if (sibling == nullptr || sibling == w || !IsLaidOut(sibling)) continue;
      QVERIFY2(!w->geometry().intersects(sibling->geometry()), qPrintable(what + " overlaps " + Describe(sibling)));
    }
  }
  for (ui::CaptionedGroup* box : form.findChildren<ui::CaptionedGroup*>()) {
    for (const auto& caption : box->Captions()) {
      ++checked;
      const QRect at = caption.room->geometry();
      const QString what = QStringLiteral("caption \"%1\" in %2").arg(caption.text, box->title());
      QVERIFY2(box->rect().contains(at), qPrintable(what + " leaves its group"));
      QVERIFY2(at.width() >= box->fontMetrics().horizontalAdvance(caption.text) &&
                   at.height() >= box->fontMetrics().height(),
               qPrintable(what + " is clipped"));
      for (QObject* o : box->children()) {
        auto* sibling = qobject_cast<QWidget*>(o);
        if (sibling == nullptr || !IsLaidOut(sibling)) continue;
        QVERIFY2(!at.intersects(sibling->geometry()), qPrintable(what + " overlaps " + sibling->objectName()));
      }
      for (const auto& other : box->Captions()) {
        if (&other != &caption) QVERIFY2(!at.intersects(other.room->geometry()), qPrintable(what + " overlaps " + other.text));
      }
    }
  }
  QVERIFY(checked > 300);
}

// Every item of every list fits the box that shows it: the label a pixel in from each side of
// the edit field. The device lists keep their width and show the chosen name in the tooltip.
void CheckListItemsFit(QWidget& form) {
  for (QComboBox* combo : form.findChildren<QComboBox*>()) {
    if (combo->objectName().startsWith(QStringLiteral("cbMidi"))) continue;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    for (int i = 0; i < combo->count(); ++i) {
      const QString text = combo->itemText(i);
      QVERIFY2(combo->fontMetrics().horizontalAdvance(text) <= field.width() - 2,
               qPrintable(QStringLiteral("%1: \"%2\" in %3 pixels").arg(combo->objectName(), text).arg(field.width() - 2)));
    }
  }
}

// The focus goes from one control of a group to the next one to its right in the same row, or
// down to the next row.
void CheckFocusFollowsRows(QWidget& form) {
  QWidget* previous = nullptr;
  QWidget* w = form.findChild<QWidget*>(QStringLiteral("ebProgramName"));
  int steps = 0;
  for (; steps < 400 && w != nullptr; ++steps, previous = w, w = w->nextInFocusChain()) {
    if (previous == nullptr || !(w->focusPolicy() & Qt::TabFocus) || !IsLaidOut(w)) continue;
    // An envelope graph stands beside its four values, as tall as they are together.
    if (w->parentWidget() != previous->parentWidget() ||
        qobject_cast<ui::CaptionedGroup*>(w->parentWidget()) == nullptr ||
        qobject_cast<ui::EnvelopeGraph*>(w) != nullptr || qobject_cast<ui::EnvelopeGraph*>(previous) != nullptr) {
      continue;
    }
    const QRect a = previous->geometry();
    const QRect b = w->geometry();
    const bool sameRow = std::abs(a.center().y() - b.center().y()) <= 2;
    QVERIFY2(sameRow ? b.left() > a.left() : b.top() > a.top(),
             qPrintable(previous->objectName() + " is followed by " + w->objectName()));
  }
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FormFixture> f;

 private slots:
  void initTestCase() { ws::test::UseEditorLook(); }
  void init() {
    f = std::make_unique<FormFixture>();
    f->form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->form));
  }
  void cleanup() { f.reset(); }

  void sizeAndTitle() {
    QCOMPARE(f->form.windowTitle().toStdString(), FullProgramName());
    QCOMPARE(f->form.objectName(), QStringLiteral("AStationForm"));
    const QSize room = f->form.screen()->availableGeometry().size() - kFrame;
    auto* scroller = f->Find<QScrollArea>("formScroller");
    QCOMPARE(f->rooms.widgets->content->size(), kWindowSize);
    if (room.width() >= kWindowSize.width() && room.height() >= kWindowSize.height()) {
      // Room enough: the window is its whole size, fixed, and nothing scrolls.
      QCOMPARE(f->form.size(), kWindowSize);
      QCOMPARE(f->form.minimumSize(), f->form.maximumSize());
      QVERIFY(!scroller->verticalScrollBar()->isVisible() && !scroller->horizontalScrollBar()->isVisible());
      // At any pixel ratio the window keeps its logical size and draws at the screen's resolution.
      const qreal ratio = f->form.devicePixelRatioF();
      QCOMPARE(f->form.grab().size(), (QSizeF(kWindowSize) * ratio).toSize());
      return;
    }
    // A smaller screen: the window takes what there is, can grow to its whole size, and the
    // rest of its content scrolls into view.
    QVERIFY(f->form.width() <= room.width() && f->form.height() <= room.height());
    QVERIFY(f->form.maximumSize().expandedTo(kWindowSize) == f->form.maximumSize());
    QScrollBar* bar = kWindowSize.height() > room.height() ? scroller->verticalScrollBar()
                                                            : scroller->horizontalScrollBar();
    QVERIFY(bar->isVisible());
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    // Scrolled to the end, the bottom of the editor is in view (the report area always is).
    QWidget* content = f->rooms.widgets->content;
    const QRect shown(-content->pos(), scroller->viewport()->size());
    QWidget* editor = f->rooms.widgets->editor.programBufferGroup;
    const QRect at(editor->mapTo(content, QPoint(0, 0)), editor->size());
    QVERIFY(shown.top() <= at.bottom() && at.bottom() <= shown.bottom());
  }

  void nothingClippedOrOverlapping() { CheckNothingClipped(f->form); }

  // On every screen the report area is in view without scrolling: the status line and the row
  // with Close; where the window scrolls, the line has room for two lines of a report.
  void reportAreaStaysInView() {
    for (const char* name : {"lblTransferState", "BitBtn1", "BtnAbout"}) {
      QWidget* part = f->Find(name);
      QVERIFY2(part->visibleRegion().boundingRect() == part->rect(),
               qPrintable(QStringLiteral("%1: %2 of %3 high in view").arg(QString::fromLatin1(name))
                              .arg(part->visibleRegion().boundingRect().height()).arg(part->height())));
    }
    auto* line = f->Find<QLabel>("lblTransferState");
    const bool scrolls = f->form.size() != kWindowSize;
    QVERIFY2(line->contentsRect().height() >= (scrolls ? 2 : 1) * line->fontMetrics().lineSpacing(),
             qPrintable(QString::number(line->contentsRect().height())));
  }

  // A long report keeps to the status line's room: the window's content does not grow (nor
  // scroll further), the line ends in "…" and the tooltip has it whole.
  void longStatusKeepsToItsRoom() {
    const QString report = QStringLiteral("Set All: 400 programs sent in 33.5 s; the synthesizer's programs were backed up "
                                          "first to /home/someone/.local/share/Waystation/backups/backup 2026-12-17 01-02-03.asa");
    QWidget* content = f->rooms.widgets->content;
    QScrollBar* bar = f->Find<QScrollArea>("formScroller")->verticalScrollBar();
    const QSize before = content->size();
    const int scrollBefore = bar->maximum();
    f->rooms.status->Show(report);
    QApplication::processEvents();
    auto* line = f->Find<QLabel>("lblTransferState");
    QCOMPARE(content->size(), before);
    QCOMPARE(bar->maximum(), scrollBefore);
    QVERIFY(line->text().endsWith(QChar(0x2026)));
    QCOMPARE(line->toolTip(), report);
    // What is shown fits the room the line has.
    QTextDocument shown;
    shown.setDefaultFont(line->font());
    shown.setDocumentMargin(0);
    shown.setPlainText(line->text());
    shown.setTextWidth(line->contentsRect().width());
    QVERIFY2(shown.size().height() <= line->contentsRect().height(),
             qPrintable(QStringLiteral("%1: %2 > %3").arg(line->text()).arg(shown.size().height()).arg(line->contentsRect().height())));
    f->rooms.status->Show(QStringLiteral("Program 150 received"));
    QCOMPARE(line->text(), QStringLiteral("Program 150 received"));
    QCOMPARE(line->toolTip(), QString());
  }
  void listItemsFit() { CheckListItemsFit(f->form); }

  // A font wider than the editor's own (where DejaVu Sans Condensed is missing) widens what
  // needs it, rather than cutting a text short.
  void widerFontFits() {
    f.reset();
    const QFont editorFont = QApplication::font();
    QFont wide(QStringLiteral("DejaVu Sans"));
    wide.setPixelSize(11);
    QApplication::setFont(wide);
    f = std::make_unique<FormFixture>();
    f->form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->form));
    CheckNothingClipped(f->form);
    CheckListItemsFit(f->form);
    QApplication::setFont(editorFont);
  }

  void focusFollowsTheLayout() {
    CheckFocusFollowsRows(f->form);
    const auto next = [](QWidget* w) {
      do w = w->nextInFocusChain(); while (!(w->focusPolicy() & Qt::TabFocus));
      return w;
    };
    // The program number stands between the two buttons it belongs to.
    QCOMPARE(next(f->Find("BtnGetProgNr")), f->Find("udProgramNumber"));
    QCOMPARE(next(f->Find("udProgramNumber")), f->Find("BtnSetProgNr"));
    // Each group's padlock comes before the group's first control.
    QCOMPARE(next(f->Find("cbCategory")), f->Find("Lock Main"));
    QCOMPARE(next(f->Find("Lock Main")), f->Find("udVoiceLevel"));
  }

  // The device lists keep their width; a long port name is whole in the tooltip and in the list
  // when it drops down.
  void longPortNames() {
    auto* in = f->Find<QComboBox>("cbMidiIn");
    const QString longName = QStringLiteral("USB MIDI Interface with a Rather Long Name MIDI 1 20:0");
    const int width = in->width();
    in->addItems({QStringLiteral("Short"), longName});
    in->setCurrentIndex(1);
    QCOMPARE(in->width(), width);
    QCOMPARE(in->toolTip(), longName);
    in->showPopup();
    QAbstractItemView* list = in->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    const QModelIndex item = list->model()->index(1, 0);
    QStyleOptionViewItem option;
    option.initFrom(list);
    QVERIFY(list->visualRect(item).width() >= list->itemDelegate()->sizeHint(option, item).width());
    in->hidePopup();
  }

  void names() {
    for (const char* name :
         {"cbMidiIn", "cbMidiOut", "BtnConnect", "BtnDisconnect", "BtnTest1", "BtnTest4",
          "BtnUpdateSorting", "lvPrograms", "pgProgramsList", "BitBtn1", "BtnAbout", "BtnLoadSingle",
          "BtnSaveSingle", "BtnGetCurrSound", "BtnSetCurrSound", "BtnLoadAll", "BtnSaveAll",
          "BtnGetProgNr", "BtnSetProgNr", "BtnGetAll", "BtnSetAll", "BtnGetGlobals", "BtnSetGlobals",
          "BtnImportSysEx", "BtnExportSysEx",
          "udProgramNumber", "ebProgramName", "BitBtnInitialize", "BitBtnCopyBuff", "cbCategory",
          "ChartAmpEnv", "ChartModEnv"}) {
      QVERIFY2(f->Find(name) != nullptr, name);
    }
    QCOMPARE(f->Find("lvPrograms")->size(), QSize(188, 532));
    auto* number = f->Find<ui::ValueBox>("udProgramNumber");
    QCOMPARE(number->minimum(), 100);
    QCOMPARE(number->maximum(), 499);
    QCOMPARE(number->value(), 100);
    auto* categories = f->Find<QComboBox>("cbCategory");
    QCOMPARE(categories->count(), 18);
    QCOMPARE(categories->itemText(0), QStringLiteral("{unknown}"));
    QCOMPARE(categories->itemText(17), QStringLiteral("Ext Aud 2 Fx"));
  }

  void colours() {
    const auto caption = [&](const QString& title) {
      for (QGroupBox* box : f->form.findChildren<QGroupBox*>()) {
        if (box->title() == title) return box->property("captionColor").value<ui::ColourPair>().light;
      }
      return QColor();
    };
    QCOMPARE(caption(QStringLiteral("LFO 1")), QColor(255, 0, 0));
    QCOMPARE(caption(QStringLiteral("LFO 2")), QColor(128, 0, 128));
    const QColor green(0, 128, 0);
    QCOMPARE(caption(QStringLiteral("Vocoder")), green);
    QCOMPARE(caption(QStringLiteral("External")), green);
    QCOMPARE(caption(QStringLiteral("Ext. Input Range")), green);
    QCOMPARE(caption(QStringLiteral("Mixer")), QColor());
    const auto isExternal = [](const QString& text) {
      return text == QStringLiteral("Ext. in") || text == QStringLiteral("Ext Input Trim") ||
             text == QStringLiteral("Ext Trg Sens");
    };
    int externals = 0;
    for (QLabel* label : f->form.findChildren<QLabel*>()) {
      const bool external = isExternal(label->text());
      externals += external;
      QCOMPARE(label->palette().color(QPalette::WindowText) == green, external);
      if (external) QCOMPARE(label->buddy()->palette().color(QPalette::Text), green);
    }
    for (ui::CaptionedGroup* box : f->form.findChildren<ui::CaptionedGroup*>()) {
      for (const auto& drawn : box->Captions()) {
        const bool external = isExternal(drawn.text);
        externals += external;
        QCOMPARE(drawn.colour && drawn.colour->light == green, external);
        QCOMPARE(ui::CaptionOf(drawn.control), drawn.text);
        if (external) QCOMPARE(drawn.control->palette().color(QPalette::Text), green);
      }
    }
    QCOMPARE(externals, 3);
  }

  void midiControls_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::newRow("closed") << QString() << QString();
    QTest::newRow("output only") << QString() << kEmulatedAStationPort;
    QTest::newRow("both open") << kEmulatedAStationPort << kEmulatedAStationPort;
  }
  void midiControls() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QCOMPARE(f->session.Connect(input, output).error, std::string());
    f->rooms.gate->Recheck();
    const bool in = !input.isEmpty();
    const bool out = !output.isEmpty();
    const auto enabled = [&](const char* name) { return f->Find(name)->isEnabled(); };
    QCOMPARE(enabled("BtnConnect"), !in && !out);
    QCOMPARE(enabled("cbMidiIn"), !in);
    QCOMPARE(enabled("cbMidiOut"), !out);
    QCOMPARE(enabled("BtnDisconnect"), in || out);
    for (const char* name : {"BtnGetCurrSound", "BtnGetProgNr", "BtnGetGlobals", "BtnGetAll"}) {
      QCOMPARE(enabled(name), in && out);
    }
    for (const char* name : {"BtnSetCurrSound", "BtnSetProgNr", "BtnSetGlobals", "BtnSetAll",
                             "BtnTest1", "BtnTest2", "BtnTest3", "BtnTest4"}) {
      QCOMPARE(enabled(name), out);
    }
    // "Disconnect" returns to the closed state.
    QTest::mouseClick(f->Find<QPushButton>("BtnDisconnect"), Qt::LeftButton);
    QVERIFY(enabled("BtnConnect"));
    QVERIFY(!enabled("BtnSetAll"));
  }

  // Without hardware the lists offer the emulated synthesizer of the flavour, so "Connect" works
  // at once.
  void connectWithoutHardware() {
    auto* in = f->Find<QComboBox>("cbMidiIn");
    auto* out = f->Find<QComboBox>("cbMidiOut");
    QVERIFY(f->ShowWithDeviceLists());
    QVERIFY(in->findText(kEmulatedAStationPort) >= 0);
    QVERIFY(out->findText(kEmulatedKStationPort) >= 0);
    in->setCurrentText(kEmulatedAStationPort);
    out->setCurrentText(kEmulatedAStationPort);
    QTest::mouseClick(f->Find<QPushButton>("BtnConnect"), Qt::LeftButton);
    QVERIFY(f->Find("BtnGetAll")->isEnabled());
    QVERIFY(f->midi.IsInputOpen() && f->midi.IsOutputOpen());
  }

  // "Close" closes the ports and always closes the window.
  void closeClosesPorts() {
    QCOMPARE(f->session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, std::string());
    QVERIFY(f->midi.IsOutputOpen());
    QTest::mouseClick(f->Find<QPushButton>("BitBtn1"), Qt::LeftButton);
    QVERIFY(!f->form.isVisible());
    QVERIFY(!f->midi.IsInputOpen() && !f->midi.IsOutputOpen());
  }
};

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
