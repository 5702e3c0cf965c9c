// Saves pictures of the explorer into a folder, for the screenshot script: the window with groups
// and a control locked and the Mutate menu open, the Blend and Morph windows part way, an Evolve
// window in its second generation and the sounds similar to the editor's.
//   ui_explore_shots FOLDER

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <array>
#include <cstdio>

#include "ListFixture.h"
#include "SavePicture.h"
#include "explore/Explore.h"
#include "sounds/SoundStore.h"
#include "ui/explore/BlendDialog.h"
#include "ui/explore/EvolveWindow.h"
#include "ui/explore/ExploreControls.h"
#include "ui/explore/GroupLocks.h"
#include "ui/explore/MorphDialog.h"
#include "ui/widgets/MorphPad.h"
#include "ui/common/Preferences.h"
#include "ui/librarian/ProgramChooser.h"
#include "ui/explore/SimilarList.h"

using namespace ws;

namespace {

// Stages the explorer's windows one after another on a single form and saves a picture of each.
// main fills 32 library slots with emulated programs under these names, connects to the emulated
// synthesizer and puts slot 0 into the Program Buffer, then opens each window through
// ExploreControls. State carries over between pictures: the locks and the mutation made for the
// first one are not undone before the later ones. The sound store is filled only before the last
// picture, which searches it.
constexpr std::array<const char*, 16> kNames = {"Warm Pad",   "Deep Bass",  "Saw Lead",   "Glass Pad",
                                                "Soft Flute", "Organ Perc", "Strings A",  "Pad Sweep",
                                                "Acid Line",  "Brass Stab", "Motion Pad", "FM Bell",
                                                "Arp Pluck",  "Trance Gate", "Noise Hit", "Vocoder Choir"};

// The names repeat after 16, so slot 16 is "Warm Pad" again, like slot 0.
AStation Named(int n) {
  AStation program = EmulatedProgram(n);
  SetProgramName(program, kNames[static_cast<std::size_t>(n) % kNames.size()]);
  return program;
}

// qWait runs the event loop, so pending events and repaints are handled before a window is
// grabbed.
void Settle() { QTest::qWait(150); }

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ws::test::UseEditorLook();
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_explore_shots FOLDER\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  // Declared before the store, so the folder is removed only after the store that has its database
  // there is destroyed.
  QTemporaryDir folder;
  ui::UsePreferencesFile(folder.filePath(QStringLiteral("preferences.ini")));
  SetEditorFlavour(Flavour::AStation);
  SoundStore store(folder.filePath(QStringLiteral("sounds.sqlite")));

  ws::test::ListFixture f;
  f.session.SetFlavour(Flavour::AStation);
  Library& library = f.session.Library();
  for (int slot = 0; slot < 32; ++slot) library.SetSlot(slot, Named(slot));
  f.ShowAndWait();
  if (!f.session.Connect(kEmulatedAStationPort, kEmulatedAStationPort)) return 1;
  // Rechecked between connecting and the click on Live, since click() does nothing on a disabled
  // button.
  f.rooms.gate->Recheck();
  f.Find<QToolButton>("BtnLive")->click();
  f.List()->SelectRow(0);
  library.SetProgramBuffer(library.Slot(0), BufferChange::Replaced, 0);
  ui::ExploreControls& explore = (*f.rooms.explore);
  explore.SetStore(&store);

  // Two groups and one control locked, a mutation made, the menu open.
  explore.Locks().SetGroupLocked(GroupId::Lfo1, true);
  explore.Locks().SetGroupLocked(GroupId::Osc2, true);
  explore.Locks().SetFieldLocked(0, true);
  f.Find<ui::ValueBox>("udMutateAmount")->setValue(25);
  f.Find<QToolButton>("BtnMutate")->click();
  Settle();
  QMenu* menu = explore.Menu();
  auto* mutate = f.Find<QToolButton>("BtnMutate");
  // popup returns at once, unlike exec, so the pictures can be taken while the menu is open. It
  // wants global coordinates, here those of the button's lower left corner.
  menu->popup(mutate->mapToGlobal(QPoint(0, mutate->height())));
  Settle();
  QPixmap picture = f.form.grab();
  {
    // The menu is a window of its own and is not in the form's grab, so it is painted in at its
    // place. The block ends the painter before the picture is saved.
    QPainter painter(&picture);
    painter.drawPixmap(f.form.mapFromGlobal(menu->pos()), menu->grab());
  }
  shots::SavePicture(picture, dir, "explore-locks");
  menu->close();

  ui::BlendDialog* blend = explore.ShowBlend(6);
  blend->Slider().setValue(35);
  Settle();
  shots::SavePicture(blend->grab(), dir, "explore-blend");
  blend->reject();

  ui::MorphDialog* morph = explore.ShowMorph();
  // Corner 0 keeps what ShowMorph gave it; the others get "Glass Pad", "Motion Pad" and "Trance
  // Gate".
  morph->Corner(1).ChooseSlot(3);
  morph->Corner(2).ChooseSlot(10);
  morph->Corner(3).ChooseSlot(13);
  morph->Pad().SetPoint(0.62, 0.3);
  Settle();
  shots::SavePicture(morph->grab(), dir, "explore-morph");
  morph->reject();

  ui::EvolveWindow* evolve = explore.ShowEvolve();
  evolve->Play(1);
  // Sounds 1 and 6 are marked before Next() moves on to the second generation; the calls after it
  // act on that one.
  evolve->SetKept(1, true);
  evolve->SetKept(6, true);
  evolve->Next();
  evolve->Play(0);
  evolve->Play(3);
  evolve->SetKept(3, true);
  Settle();
  shots::SavePicture(evolve->grab(), dir, "explore-evolve");
  evolve->close();

  // A database of the 32 rows and variations of some of them.
  std::vector<AStation> sounds;
  for (int slot = 0; slot < 32; ++slot) sounds.push_back(library.Slot(slot));
  store.Record(sounds, QStringLiteral("Get All"));
  // Emptied so that the second Record gets just the variations, under a source of their own.
  sounds.clear();
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    // Seed 1 varies slot 1 by 0.10, seed 2 slot 2 by 0.15, seed 3 slot 0 by 0.20 and seed 4 slot 1
    // by 0.05. The 12 seeds pair each of slots 0 to 2 once with each of the four amounts.
    AStation variation = explore::Mutate(library.Slot(static_cast<int>(seed % 3)), 0.05 * static_cast<double>(seed % 4 + 1), {}, seed);
    sounds.push_back(variation);
  }
  store.Record(sounds, QString::fromLatin1(ui::kEvolveSource));
  explore.FindSimilarToEditor();
  auto* similar = f.form.findChild<ui::SimilarList*>();
  if (similar == nullptr) return 1;
  Settle();
  shots::SavePicture(similar->grab(), dir, "explore-similar");
  similar->close();
  // The store is a local of main, so the explorer lets go of it before it is destroyed.
  explore.SetStore(nullptr);
  return 0;
}
