// The window as a whole: its size at any pixel ratio, nothing clipped or overlapping, the
// names, the caption colours, and the MIDI buttons' enabled states.

#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTest>

#include <memory>

#include "FormFixture.h"
#include "midi/MidiControls.h"

using namespace ws;
using ws::test::FormFixture;

namespace {

// Our own widgets; the parts Qt builds inside a spin box, combo box or list are not laid out
// by the window.
bool IsLaidOut(const QWidget* w) {
  if (w->objectName().startsWith(QStringLiteral("qt_"))) return false;
  // The walk starts at the parent, so a scroll area itself still counts as laid out and only what
  // lies inside it is left out.
  for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(p) != nullptr) return false;
  }
  // isVisibleTo asks whether the widget would show if its window did, so widgets on a hidden page
  // are skipped: their geometry may never have been set by a layout.
  return !w->isWindow() && w->window()->objectName() == QStringLiteral("AStationForm") &&
         w->isVisibleTo(w->window());
}

}  // namespace

// Each test works on a newly built form that is already on screen, so no test sees the ports or
// the widget states another one left.
class WindowTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FormFixture> f;

 private slots:
  void initTestCase() { ws::test::UseEditorLook(); }
  void init() {
    f = std::make_unique<FormFixture>();
    f->form.show();
    // Geometry is only dependable once the window is exposed and its layouts have run; the size
    // and overlap checks read it directly.
    QVERIFY(QTest::qWaitForWindowExposed(&f->form));
  }
  void cleanup() { f.reset(); }

  void sizeAndTitle() {
    QCOMPARE(f->form.size(), QSize(1018, 739));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(f->form.minimumSize(), f->form.maximumSize());
    QCOMPARE(f->form.windowTitle().toStdString(), FullProgramName());
    QCOMPARE(f->form.objectName(), QStringLiteral("AStationForm"));
    // At any pixel ratio the window keeps its logical size and draws at the screen's resolution.
    const qreal ratio = f->form.devicePixelRatioF();
    // grab() returns device pixels: at a ratio of 2 the picture must be 2036 x 1478 while the
    // logical size stays 1018 x 739.
    QCOMPARE(f->form.grab().size(), (QSizeF(1018, 739) * ratio).toSize());
  }

  // Every control gets at least the room its text needs, lies within its parent and touches no
  // sibling.
  void nothingClippedOrOverlapping() {
    const auto all = f->form.findChildren<QWidget*>();
    int checked = 0;
    for (QWidget* w : all) {
      if (!IsLaidOut(w)) continue;
      ++checked;
      // Names the widget in a failure message. A widget without a text or title property adds an
      // empty string, so both can be joined without asking its type.
      const QString what = QStringLiteral("%1 %2 \"%3\"")
                               .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                    w->property("text").toString() + w->property("title").toString());
      // geometry() is in the parent's coordinates, as is the parent's rect(), so the two compare
      // without mapping.
      QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), qPrintable(what + " leaves its parent"));
      const QSize need = w->minimumSizeHint();
      // An invalid hint means the widget states no minimum. Scroll areas are exempt because they
      // can scroll to what does not fit.
      if (need.isValid() && !qobject_cast<QAbstractScrollArea*>(w)) {
        QVERIFY2(w->width() >= need.width() && w->height() >= need.height(),
                 qPrintable(what + QStringLiteral(" is %1x%2, needs %3x%4")
                                       .arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height())));
      }
      // children() also holds layouts and other plain objects, hence the cast. Rectangles that
      // merely adjoin pass: a widget covering x 0 to 9 does not intersect one that starts at 10.
      for (QObject* o : w->parentWidget()->children()) {
        auto* sibling = qobject_cast<QWidget*>(o);
        if (sibling == nullptr || sibling == w || !IsLaidOut(sibling)) continue;
        QVERIFY2(!w->geometry().intersects(sibling->geometry()),
                 qPrintable(what + " overlaps " + sibling->objectName() + " " +
                            sibling->property("text").toString() + sibling->property("title").toString()));
      }
    }
    // The captions a group draws itself: room for the whole text, inside the group, clear of
    // every widget and of each other.
    for (ui::CaptionedGroup* box : f->form.findChildren<ui::CaptionedGroup*>()) {
      // These captions are not widgets, so the loop above never meets them; the space reserved for
      // each is measured here instead.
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
          // Captions are told apart by address, so two with the same text are still compared. This
          // needs both Captions() calls to give the same stored elements; with copies, a caption
          // would overlap itself.
          if (&other != &caption) QVERIFY2(!at.intersects(other.room->geometry()), qPrintable(what + " overlaps " + other.text));
        }
      }
    }
    // Guards against a filter that skips too much: with few or no widgets examined, the loops
    // above would pass without proving anything.
    QVERIFY(checked > 300);
  }

  void names() {
    // Tests find controls by object name, so renaming one breaks the lookup. The name is also the
    // failure message, which shows at once which control is gone.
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
    // 100 to 499 covers 400 programs, one for each slot.
    QCOMPARE(number->maximum(), 499);
    QCOMPARE(number->value(), 100);
    auto* categories = f->Find<QComboBox>("cbCategory");
    QCOMPARE(categories->count(), 18);
    QCOMPARE(categories->itemText(0), QStringLiteral("{unknown}"));
    // With 18 entries, index 17 is the last, so the checks pin the count and both ends of the
    // list.
    QCOMPARE(categories->itemText(17), QStringLiteral("Ext Aud 2 Fx"));
  }

  void colours() {
    // Gives the colour of the first group with this title. An invalid QColor, equal to QColor(),
    // comes back when the group sets no colour of its own, as expected for the mixer.
    const auto caption = [&](const QString& title) {
      for (QGroupBox* box : f->form.findChildren<QGroupBox*>()) {
        if (box->title() == title) return box->property("captionColor").value<QColor>();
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
    // Counts matches among both the labels and the captions drawn by groups, so a text may move
    // from one kind to the other as long as the total stays 3.
    int externals = 0;
    for (QLabel* label : f->form.findChildren<QLabel*>()) {
      const bool external = isExternal(label->text());
      externals += external;
      // Comparing two booleans checks both directions: an external label must be green, and no
      // other label may be.
      QCOMPARE(label->palette().color(QPalette::WindowText) == green, external);
      if (external) QCOMPARE(label->buddy()->palette().color(QPalette::Text), green);
    }
    for (ui::CaptionedGroup* box : f->form.findChildren<ui::CaptionedGroup*>()) {
      for (const auto& drawn : box->Captions()) {
        const bool external = isExternal(drawn.text);
        externals += external;
        QCOMPARE(drawn.colour == green, external);
        // A drawn caption has no QLabel to name its control for a screen reader, so the control
        // must carry the text itself.
        QCOMPARE(drawn.control->accessibleName(), drawn.text);
        if (external) QCOMPARE(drawn.control->palette().color(QPalette::Text), green);
      }
    }
    QCOMPARE(externals, 3);
  }

  // An empty name leaves that port closed.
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
    QCOMPARE(f->session.Connect(input, output), QString());
    // The ports were opened through the session and not with the button, so the form is told to
    // refresh its controls.
    f->form.UpdateMidiControls();
    const bool in = !input.isEmpty();
    const bool out = !output.isEmpty();
    const auto enabled = [&](const char* name) { return f->Find(name)->isEnabled(); };
    // With only the output open, Connect is disabled, Disconnect is enabled and the input list can
    // still be changed.
    QCOMPARE(enabled("BtnConnect"), !in && !out);
    QCOMPARE(enabled("cbMidiIn"), !in);
    QCOMPARE(enabled("cbMidiOut"), !out);
    QCOMPARE(enabled("BtnDisconnect"), in || out);
    // A request goes out and its answer comes in, so these need both ports; the sending and test
    // buttons below need only the output.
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
    // Presence is checked first, because setCurrentText on a box that is not editable ignores a
    // text it does not list.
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
    f->session.Connect(kEmulatedAStationPort, kEmulatedAStationPort);
    // Shows that a port really was open; otherwise the final check would pass without the button
    // having closed anything.
    QVERIFY(f->midi.IsOutputOpen());
    QTest::mouseClick(f->Find<QPushButton>("BitBtn1"), Qt::LeftButton);
    QVERIFY(!f->form.isVisible());
    QVERIFY(!f->midi.IsInputOpen() && !f->midi.IsOutputOpen());
  }
};

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
