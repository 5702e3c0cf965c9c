// The two envelope graphs: the five points drawn from the four values, and the values set by
// dragging a point, with the mapping's deliberate offsets.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <memory>

#include "FormFixture.h"
#include "ui/widgets/EnvelopeGraph.h"

using namespace ws;
using ws::test::FormFixture;
using ws::ui::EnvelopeGraph;

using Points = QList<QPointF>;

// Checks that each envelope graph and its four value boxes stay in step in both directions. Values
// set in the boxes must come out as five points, and a point moved by a drag must write whole,
// clamped numbers back to the boxes. Qt Test calls init() and cleanup() around each test and each
// data row, so a fresh form is built every time and no values carry over. The tests reach the
// boxes by a name prefix, "udAmpEnv" or "udModEnv", and read the graph through Series().
class EnvelopeGraphTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FormFixture> f;

  EnvelopeGraph* Graph(const char* name) { return f->Find<EnvelopeGraph>(name); }
  // Always in the order attack, decay, sustain, release, which Set, Get and the data rows rely on.
  // findChild gives null for an unknown name and the callers dereference at once, so the prefix
  // must match four existing boxes.
  std::array<ui::ValueBox*, 4> Values(const QString& prefix) {
    std::array<ui::ValueBox*, 4> boxes{};
    const char* suffix[] = {"Attack", "Decay", "Sustain", "Release"};
    for (int i = 0; i < 4; ++i) {
      boxes[static_cast<std::size_t>(i)] =
          f->form.findChild<ui::ValueBox*>(prefix + QString::fromLatin1(suffix[i]));
    }
    return boxes;
  }
  void Set(const QString& prefix, int a, int d, int s, int r) {
    const auto boxes = Values(prefix);
    boxes[0]->setValue(a);
    boxes[1]->setValue(d);
    boxes[2]->setValue(s);
    boxes[3]->setValue(r);
  }
  QList<int> Get(const QString& prefix) {
    QList<int> values;
    for (ui::ValueBox* box : Values(prefix)) values << box->value();
    return values;
  }
  // Copies the points into a QList so that QCOMPARE gets the same type on both sides.
  static Points Series(const EnvelopeGraph* graph) {
    return Points(graph->Series().begin(), graph->Series().end());
  }
  // Uses the graph's own formula, so it shows only that the graph agrees with its boxes; the
  // literal points in points_data() are the independent check.
  static Points Expected(int a, int d, int s, int r) {
    const auto points = EnvelopeGraph::EnvelopePoints(a, d, s, r);
    return Points(points.begin(), points.end());
  }

 private slots:
  void initTestCase() { ws::test::UseEditorLook(); }
  void init() {
    f = std::make_unique<FormFixture>();
    f->form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->form));
  }
  void cleanup() { f.reset(); }

  void points_data() {
    QTest::addColumn<QList<int>>("adsr");
    QTest::addColumn<Points>("points");
    // The x positions add up: attack + 1, then + decay, then + 129 for the flat sustain stretch,
    // then + release. With all values 0 that gives 1, 1, 130, 130, so neighbouring points may
    // coincide.
    QTest::newRow("all 0") << QList<int>{0, 0, 0, 0}
                           << Points{{0, 0}, {1, 127}, {1, 0}, {130, 0}, {130, 0}};
    QTest::newRow("all 127") << QList<int>{127, 127, 127, 127}
                             << Points{{0, 0}, {128, 127}, {255, 127}, {384, 127}, {511, 0}};
    // 10 + 1 = 11, 11 + 20 = 31, 31 + 129 = 160, 160 + 30 = 190; the sustain 64 is the height of
    // points 2 and 3.
    QTest::newRow("10 20 64 30") << QList<int>{10, 20, 64, 30}
                                 << Points{{0, 0}, {11, 127}, {31, 64}, {160, 64}, {190, 0}};
  }
  void points() {
    QFETCH(QList<int>, adsr);
    QFETCH(Points, points);
    // Each graph follows its own four values only.
    Set(QStringLiteral("udAmpEnv"), adsr[0], adsr[1], adsr[2], adsr[3]);
    // No row uses 3, 3, 3, 3, so a graph reading the other one's boxes would show the wrong
    // points.
    Set(QStringLiteral("udModEnv"), 3, 3, 3, 3);
    QCOMPARE(Series(Graph("ChartAmpEnv")), points);
    Set(QStringLiteral("udAmpEnv"), 3, 3, 3, 3);
    Set(QStringLiteral("udModEnv"), adsr[0], adsr[1], adsr[2], adsr[3]);
    QCOMPARE(Series(Graph("ChartModEnv")), points);
  }

  void colours() {
    const auto amp = Graph("ChartAmpEnv")->Colours();
    const auto mod = Graph("ChartModEnv")->Colours();
    // ThemeTest shows that Colours() changes with the theme, so these exact values belong to the
    // look set in initTestCase().
    QCOMPARE(amp.series, QColor(0, 255, 0));
    QCOMPARE(amp.points[0], QColor(0, 128, 0));
    QCOMPARE(amp.points[2], QColor(0, 212, 0));
    QCOMPARE(mod.series, QColor(255, 0, 0));
    QCOMPARE(mod.points[1], QColor(160, 0, 0));
  }

  void drag_data() {
    QTest::addColumn<int>("point");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("attack past the end") << 1 << QList<int>{0, 0, 0, 0} << QPointF(300.7, 50) << QList<int>{127, 0, 0, 0};
    QTest::newRow("attack truncated") << 1 << QList<int>{0, 0, 0, 0} << QPointF(45.9, 50) << QList<int>{45, 0, 0, 0};
    // Point 2 sets two values at once: x gives the decay, here left of the attack and so 0, and y
    // gives the sustain, held at 127.
    QTest::newRow("decay below 0, sustain above 127") << 2 << QList<int>{10, 5, 5, 5} << QPointF(5, 200) << QList<int>{10, 0, 127, 5};
    QTest::newRow("sustain only") << 3 << QList<int>{10, 20, 5, 5} << QPointF(400, 77.8) << QList<int>{10, 20, 77, 5};
    // Dragging subtracts 127 for the sustain stretch, while drawing adds 130 in all: 200.5 - 10 -
    // 20 - 127 = 43.5, cut to 43.
    QTest::newRow("release with its offset") << 4 << QList<int>{10, 20, 0, 0} << QPointF(200.5, 0) << QList<int>{10, 20, 0, 43};
    QTest::newRow("release below 0") << 4 << QList<int>{10, 20, 0, 9} << QPointF(100, 0) << QList<int>{10, 20, 0, 0};
    QTest::newRow("point 0 moves nothing") << 0 << QList<int>{10, 20, 30, 40} << QPointF(300, 100) << QList<int>{10, 20, 30, 40};
  }
  void drag() {
    QFETCH(int, point);
    QFETCH(QList<int>, before);
    QFETCH(QPointF, to);
    QFETCH(QList<int>, after);
    const QString prefix = QStringLiteral("udAmpEnv");
    Set(prefix, before[0], before[1], before[2], before[3]);
    EnvelopeGraph* graph = Graph("ChartAmpEnv");
    graph->PressPoint(point);
    // DragTo takes graph units, not pixels, so the rows need no allowance for rounding.
    graph->DragTo(to);
    QCOMPARE(Get(prefix), after);
    // The point is redrawn from the stored values, not left where it was dropped: a release of 43
    // is drawn at x = 203 after a drop at 200.5.
    QCOMPARE(Series(graph), Expected(after[0], after[1], after[2], after[3]));
  }

  // The same through the mouse: press on a point, move, release; moves without a held point
  // change nothing.
  void mouse() {
    const QString prefix = QStringLiteral("udModEnv");
    Set(prefix, 10, 20, 64, 30);
    EnvelopeGraph* graph = Graph("ChartModEnv");
    // Rounds to a whole pixel, so values reached through the mouse are compared with a tolerance.
    const auto pixel = [&](QPointF value) { return graph->ToPixel(value).toPoint(); };
    QTest::mouseMove(graph, pixel({300, 100}));
    QCOMPARE(Get(prefix), (QList<int>{10, 20, 64, 30}));

    QTest::mousePress(graph, Qt::LeftButton, {}, pixel(graph->Series()[3]));
    QCOMPARE(graph->DragPoint(), 3);
    QTest::mouseMove(graph, pixel({300, 100}));
    // Kept as it came out, so the later checks can demand that it stays exactly the same.
    const int sustain = Get(prefix)[2];
    QVERIFY2(std::abs(sustain - 100) <= 2, qPrintable(QString::number(sustain)));
    QTest::mouseRelease(graph, Qt::LeftButton, {}, pixel({300, 100}));
    // 0 stands for no held point as well as for point 0, which works because point 0 moves
    // nothing.
    QCOMPARE(graph->DragPoint(), 0);
    QTest::mouseMove(graph, pixel({300, 20}));
    QCOMPARE(Get(prefix)[2], sustain);

    QTest::mousePress(graph, Qt::LeftButton, {}, pixel(graph->Series()[0]));
    QCOMPARE(graph->DragPoint(), 0);  // point 0 is pressed but moves nothing
    QTest::mouseMove(graph, pixel({200, 60}));
    QCOMPARE(Get(prefix)[2], sustain);
    QTest::mouseRelease(graph, Qt::LeftButton, {}, pixel({200, 60}));

    QTest::mousePress(graph, Qt::RightButton, {}, pixel(graph->Series()[1]));
    QCOMPARE(graph->DragPoint(), 1);  // any button takes a point
    QTest::mouseMove(graph, pixel({60, 100}));
    // Point 1 is drawn at attack + 1, so x = 60 belongs to an attack of 59.
    QVERIFY(std::abs(Get(prefix)[0] - 59) <= 3);
    QTest::mouseRelease(graph, Qt::RightButton, {}, pixel({60, 100}));
  }

  // Shift drags a quarter as far, from wherever the point is when Shift goes down or up.
  void fineDrag() {
    const QString prefix = QStringLiteral("udAmpEnv");
    Set(prefix, 10, 20, 64, 30);
    EnvelopeGraph* graph = Graph("ChartAmpEnv");
    const QPoint start = graph->ToPixel(graph->Series()[3]).toPoint();
    const double unitsPerPixel = (EnvelopeGraph::kYMax - EnvelopeGraph::kYMin) / EnvelopeGraph::kHeight;
    // QTest::mouseMove carries no keyboard modifiers, so the event is built by hand, with the left
    // button reported as held.
    const auto move = [&](QPoint to, Qt::KeyboardModifiers modifiers) {
      QMouseEvent event(QEvent::MouseMove, QPointF(to), graph->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                        modifiers);
      QApplication::sendEvent(graph, &event);
    };
    QTest::mousePress(graph, Qt::LeftButton, Qt::ShiftModifier, start);
    move(start - QPoint(0, 20), Qt::ShiftModifier);
    const int fine = Get(prefix)[2];
    QVERIFY2(std::abs(fine - (64 + 20 * unitsPerPixel / 4)) <= 2, qPrintable(QString::number(fine)));
    // Only the 8 pixels since the last move count at full pace; applying it to all 28 would make
    // the value jump.
    move(start - QPoint(0, 28), Qt::NoModifier);  // Shift let go: full pace again, no jump
    const int full = Get(prefix)[2];
    QVERIFY2(std::abs(full - (fine + 8 * unitsPerPixel)) <= 2, qPrintable(QString::number(full)));
    QTest::mouseRelease(graph, Qt::LeftButton, {}, start - QPoint(0, 28));
  }

  // A point is drawn at least 8 pixels across, at a device pixel ratio of 1.
  void handlesAreBigEnoughToHit() {
    Set(QStringLiteral("udAmpEnv"), 10, 20, 64, 30);
    EnvelopeGraph* graph = Graph("ChartAmpEnv");
    const QImage image = graph->grab().toImage();
    // ToPixel gives widget coordinates and the image is read in device pixels; the two match only
    // at a ratio of 1.
    QCOMPARE(image.devicePixelRatio(), 1.0);
    // Point 3 ends the flat sustain line: above it there is only background.
    const QColor fill = graph->Colours().points[2];
    const QPoint centre = graph->ToPixel(graph->Series()[3]).toPoint();
    int top = centre.y();
    int bottom = centre.y();
    for (int y = centre.y() - 10; y <= centre.y() + 10; ++y) {
      const QColor c = image.pixelColor(centre.x(), y);
      // The three channel differences are summed. The line's green 255 is 43 away from the fill's
      // 212, over the limit of 24, so the line is not counted as part of the handle.
      if (std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) + std::abs(c.blue() - fill.blue()) > 24) {
        continue;
      }
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    // If no row matches, top and bottom both stay at the centre and the height comes out as 1,
    // which fails.
    QVERIFY2(bottom - top + 1 >= 8, qPrintable(QStringLiteral("%1 px").arg(bottom - top + 1)));
  }

  // A program brought into the editor redraws both graphs, an all-zero one too.
  void programShownRedraws() {
    AStation record;
    record.params[62] = 5;
    record.params[65] = 7;
    record.params[67] = 100;
    f->Show(record);
    // 130 + 5 + 7 = 142: parameters 62 and 65 both push the amplitude envelope's last point to the
    // right.
    QCOMPARE(Series(Graph("ChartAmpEnv")).at(4), QPointF(142, 0));
    // Parameter 67 is the other envelope's attack: 100 + 1 = 101.
    QCOMPARE(Series(Graph("ChartModEnv")).at(1), QPointF(101, 127));
    // Shown after a record with other values, so points left over from that one would be noticed.
    f->Show(AStation{});
    QCOMPARE(Series(Graph("ChartAmpEnv")), Expected(0, 0, 0, 0));
    QCOMPARE(Series(Graph("ChartModEnv")), Expected(0, 0, 0, 0));
  }
};

// The .moc include below is needed because a Q_OBJECT class is defined in this source file, not in
// a header.
QTEST_MAIN(EnvelopeGraphTest)
#include "EnvelopeGraphTest.moc"
