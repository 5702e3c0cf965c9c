#pragma once
// The splash windows, shown while the main window is built: a picture, the product name and the
// version. Borderless and centred on the screen.

#include <QWidget>

#include "model/Flavour.h"
#include "app/Version.h"

class QLabel;

namespace ws::app {

class TFormSplashA : public QWidget {
  Q_OBJECT
 public:
  explicit TFormSplashA(ProgramVersion version, QWidget* parent = nullptr);
  QLabel* lblProductName = nullptr;
  QLabel* lblVersion = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ProgramVersion version_;
};

class TFormSplashK : public QWidget {
  Q_OBJECT
 public:
  explicit TFormSplashK(ProgramVersion version, QWidget* parent = nullptr);
  QLabel* Label1 = nullptr;  // keeps its fixed text, the K-Station product name
  QLabel* lblVersion = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ProgramVersion version_;
};

// The splash of a flavour (0: A, 1: K), shown and painted at once; none for an unset flavour.
QWidget* ShowSplash(std::optional<Flavour> flavour, ProgramVersion version);

}  // namespace ws::app
