/*
 * Shows the bindings held by MidiLearn in a table and keeps no copy of its own. Deleting and
 * loading both build a complete set and hand it to SetBindings; the table follows through
 * bindingsChanged, so changes made elsewhere while the dialog is open appear too. Saving reads
 * straight from MidiLearn, not from the table.
 */
#include "ui/play/ControllersDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/librarian/FileDialogs.h"
#include "ui/play/ControllerControls.h"
#include "ui/play/MidiLearn.h"

namespace ws::ui {

ControllersDialog::ControllersDialog(MidiLearn& learn, QWidget* parent) : QDialog(parent), learn_(learn) {
  setObjectName(QStringLiteral("ControllersDialog"));
  setWindowTitle(QStringLiteral("Controllers"));
  table_ = new QTableWidget(0, 3, this);
  table_->setObjectName(QStringLiteral("ControllersTable"));
  table_->setHorizontalHeaderLabels({QStringLiteral("Control"), QStringLiteral("Channel"), QStringLiteral("Controller")});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The cells are for display only; text typed into them would not reach the bindings.
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(0, 200);
  auto* remove = new QPushButton(QStringLiteral("Delete"), this);
  remove->setObjectName(QStringLiteral("BtnDeleteBinding"));
  auto* save = new QPushButton(QStringLiteral("Save..."), this);
  save->setObjectName(QStringLiteral("BtnSaveBindings"));
  auto* load = new QPushButton(QStringLiteral("Load..."), this);
  load->setObjectName(QStringLiteral("BtnLoadBindings"));
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(remove);
  buttons->addWidget(save);
  buttons->addWidget(load);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);
  resize(420, 320);
  // The Close button has the reject role, so its click arrives as rejected, not accepted.
  connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(remove, &QPushButton::clicked, this, &ControllersDialog::DeleteSelected);
  connect(save, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the controllers"), QString(),
                                                      QStringLiteral("Controllers (*.json)"));
    QString error;
    // An empty path means the file dialog was cancelled: nothing is written and no warning
    // appears.
    if (!path.isEmpty() && !SaveTo(path, &error)) QMessageBox::warning(this, QStringLiteral("Save the controllers"), error);
  });
  connect(load, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Load controllers"), QString(),
                                                      QStringLiteral("Controllers (*.json)"));
    QString error;
    if (!path.isEmpty() && !LoadFrom(path, &error)) QMessageBox::warning(this, QStringLiteral("Load controllers"), error);
  });
  // The signal covers later changes; the direct call after it shows what is bound already.
  connect(&learn_, &MidiLearn::bindingsChanged, this, &ControllersDialog::Fill);
  Fill();
}

void ControllersDialog::Fill() {
  const auto& all = learn_.Bindings().All();
  // Sets the row count to fit first, dropping surplus rows. In the rows that stay, setItem deletes
  // the item it replaces.
  table_->setRowCount(static_cast<int>(all.size()));
  for (int row = 0; row < static_cast<int>(all.size()); ++row) {
    const ControllerBinding& b = all[static_cast<std::size_t>(row)];
    auto* control = new QTableWidgetItem(learn_.CaptionOf(b.control));
    // The caption is only for reading; DeleteSelected needs the control's own identifier, so the
    // first column carries it as data.
    control->setData(Qt::UserRole, b.control);
    table_->setItem(row, 0, control);
    // Channels are held from 0 and shown from 1: a stored 9 reads "10". The controller number is
    // shown as it is held.
    table_->setItem(row, 1, new QTableWidgetItem(QString::number(b.channel + 1)));
    table_->setItem(row, 2, new QTableWidgetItem(QString::number(b.controller)));
  }
}

void ControllersDialog::DeleteSelected() {
  // Works on a copy and hands it back once, after the loop. Changing the bindings row by row could
  // refill the table meanwhile and shift the rows the selection still points to.
  ControllerBindings bindings = learn_.Bindings();
  for (const QModelIndex& row : table_->selectionModel()->selectedRows()) {
    bindings.Forget(table_->item(row.row(), 0)->data(Qt::UserRole).toString());
  }
  learn_.SetBindings(std::move(bindings));
}

bool ControllersDialog::SaveTo(const QString& path, QString* error) {
  const Status saved = learn_.Bindings().SaveTo(PathOf(path));
  // A caller that passes no error pointer still learns the outcome from the return value.
  if (!saved && error) *error = QString::fromStdString(saved.error);
  return bool(saved);
}

bool ControllersDialog::LoadFrom(const QString& path, QString* error) {
  // The file is read completely before anything is replaced, so a failed load leaves the current
  // bindings as they were. A successful one hands over the loaded set without merging the old one
  // into it.
  Result<ControllerBindings> loaded = ControllerBindings::LoadFrom(PathOf(path));
  if (!loaded) {
    if (error) *error = QString::fromStdString(loaded.error());
    return false;
  }
  learn_.SetBindings(std::move(*loaded));
  return true;
}

// The action starts as the window's child, and AddMenuAction then makes it a child of the
// controller controls. The handler holds `learn` by reference, so `learn` must live as long as the
// action can be triggered.
void OfferControllersDialog(ControllerControls& controller, MidiLearn& learn, QWidget& window) {
  auto* controllers = new QAction(QStringLiteral("Controllers..."), &window);
  controllers->setObjectName(QStringLiteral("ActControllers"));
  QObject::connect(controllers, &QAction::triggered, &window, [&learn, &window] {
    // Made anew for each opening, so it starts from the current bindings; exec returns once it is
    // closed.
    ControllersDialog dialog(learn, &window);
    dialog.exec();
  });
  controller.AddMenuAction(controllers);
}

}  // namespace ws::ui
