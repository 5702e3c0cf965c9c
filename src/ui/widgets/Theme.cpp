#include "ui/widgets/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <utility>

#include "ui/widgets/CompactStyle.h"
#include "ui/common/Preferences.h"

namespace ws::ui {
namespace {

constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// Sets the text roles to the pair's colour whenever the widget's palette changes (a theme
// switched, a parent's palette): an explicitly set role would otherwise keep the old theme's.
class TextColourKeeper : public QObject {
 public:
  TextColourKeeper(QWidget* widget, const ColourPair& pair) : QObject(widget), pair_(pair) {
    widget->installEventFilter(this);
    Apply(widget);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::PaletteChange) Apply(static_cast<QWidget*>(watched));
    return false;
  }

 private:
  void Apply(QWidget* widget) const {
    // Light or dark, and the grey of disabled text, as the surroundings have them: the widget's
    // own text is the tint set last. A parent takes a new palette before its children.
    const QWidget* parent = widget->parentWidget();
    const QPalette surroundings = parent != nullptr ? parent->palette() : QApplication::palette(widget);
    const QColor colour = Pick(pair_, surroundings);
    const QColor disabled = ShownTint(colour, surroundings, false);
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
      palette.setColor(QPalette::Active, role, colour);
      palette.setColor(QPalette::Inactive, role, colour);
      palette.setColor(QPalette::Disabled, role, disabled);
    }
    // Setting an equal palette again would come back here without end.
    if (palette != widget->palette()) widget->setPalette(palette);
  }

  ColourPair pair_;
};

class ThemeChangeWatch : public QObject {
 public:
  ThemeChangeWatch(QWidget* watched, QObject* context, std::function<void()> then)
      : QObject(context), then_(std::move(then)) {
    watched->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    // The widgets take the new palette one after the other, parents first: `then` waits for all,
    // and no signal says that the last has.
    if (event->type() == QEvent::PaletteChange && !pending_) {
      pending_ = true;
      QTimer::singleShot(0, this, [this] {
        pending_ = false;
        then_();
      });
    }
    return false;
  }

 private:
  std::function<void()> then_;
  bool pending_ = false;
};

}  // namespace

QString ThemeCaption(Theme theme) {
  switch (theme) {
    case Theme::System: break;
    case Theme::Light: return QStringLiteral("Light");
    case Theme::Dark: return QStringLiteral("Dark");
  }
  return QStringLiteral("System");
}

bool IsDark(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QColor Pick(const ColourPair& pair, const QPalette& palette) { return IsDark(palette) ? pair.dark : pair.light; }

QPalette LightPalette() {
  // The style's own palette, every role set, so the platform's cannot show through.
  const QPalette standard = QApplication::style()->standardPalette();
  QPalette palette;
  for (const QPalette::ColorGroup group : kGroups) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto r = static_cast<QPalette::ColorRole>(role);
      palette.setColor(group, r, standard.color(group, r));
    }
  }
  return palette;
}

QPalette DarkPalette() {
  const QColor window(50, 52, 56);
  const QColor base(34, 36, 40);
  const QColor text(226, 228, 232);
  const QColor disabledText(128, 131, 136);
  const QColor highlight(56, 120, 196);
  QPalette palette;
  for (const QPalette::ColorGroup group : kGroups) {
    const bool disabled = group == QPalette::Disabled;
    palette.setColor(group, QPalette::Window, window);
    palette.setColor(group, QPalette::WindowText, disabled ? disabledText : text);
    palette.setColor(group, QPalette::Base, disabled ? window : base);
    palette.setColor(group, QPalette::AlternateBase, QColor(44, 46, 51));
    palette.setColor(group, QPalette::ToolTipBase, QColor(62, 64, 70));
    palette.setColor(group, QPalette::ToolTipText, text);
    palette.setColor(group, QPalette::PlaceholderText, disabledText);
    palette.setColor(group, QPalette::Text, disabled ? disabledText : text);
    palette.setColor(group, QPalette::Button, QColor(60, 62, 67));
    palette.setColor(group, QPalette::ButtonText, disabled ? disabledText : text);
    palette.setColor(group, QPalette::BrightText, QColor(255, 96, 96));
    palette.setColor(group, QPalette::Light, QColor(84, 87, 93));
    palette.setColor(group, QPalette::Midlight, QColor(70, 72, 78));
    palette.setColor(group, QPalette::Mid, QColor(40, 42, 46));
    palette.setColor(group, QPalette::Dark, QColor(28, 29, 32));
    palette.setColor(group, QPalette::Shadow, QColor(12, 12, 14));
    palette.setColor(group, QPalette::Highlight, disabled ? QColor(70, 74, 82) : highlight);
    palette.setColor(group, QPalette::HighlightedText, disabled ? disabledText : QColor(255, 255, 255));
    palette.setColor(group, QPalette::Link, QColor(110, 170, 255));
    palette.setColor(group, QPalette::LinkVisited, QColor(180, 140, 255));
  }
  return palette;
}

Theme StoredTheme() {
  const QString stored = Preferences().value(QString::fromLatin1(kThemeKey)).toString();
  if (stored == QStringLiteral("light")) return Theme::Light;
  if (stored == QStringLiteral("dark")) return Theme::Dark;
  return Theme::System;
}

void StoreTheme(Theme theme) {
  Preferences().setValue(QString::fromLatin1(kThemeKey), ThemeCaption(theme).toLower());
}

void ApplyTheme(Theme theme) {
  switch (theme) {
    case Theme::System:
      // A palette with no role set gives the platform's, or the style's where it has none.
      QApplication::setPalette(QPalette());
      return;
    case Theme::Light: QApplication::setPalette(LightPalette()); return;
    case Theme::Dark: QApplication::setPalette(DarkPalette()); return;
  }
}

void KeepTextColour(QWidget* widget, const ColourPair& pair) { new TextColourKeeper(widget, pair); }

void AfterThemeChange(QWidget* watched, QObject* context, std::function<void()> then) {
  new ThemeChangeWatch(watched, context, std::move(then));
}

}  // namespace ws::ui
