// SPDX-License-Identifier: GPL-3.0-or-later
#include "Theme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStyle>
#include <QStyleHints>
#include <cmath>

namespace widgets {

namespace {

// The portal call blocks its caller, so this bounds how long the caller can stall when nothing
// answers.
constexpr int kPortalTimeoutMs = 300;

// Lightness runs from 0 to 255. DarkPalette's window, 0x2d or 45, counts as dark; it must stay
// below 128 for CurrentTheme to report dark after ApplyTheme sets that palette.
bool IsDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

// The palette the desktop gave the application, taken before the editor first changes it.
const QPalette& DesktopPalette() {
    // Filled on the first call and kept for the rest of the run, so that call has to come before
    // any setPalette.
    static const QPalette palette = QApplication::palette();
    return palette;
}

// Every failure, like a missing preference, ends as nullopt, which sends DesktopTheme on to the
// palette.
std::optional<Theme> PortalTheme() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage read = QDBusMessage::createMethodCall(
        "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "Read");
    read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = bus.call(read, QDBus::Block, kPortalTimeoutMs);
    // A timeout or an absent service comes back as an error message; the check for arguments
    // guards first() below.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    // The value comes wrapped in a variant, itself in a variant.
    QVariant value = reply.arguments().first();
    while (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    bool isNumber = false;
    const uint scheme = value.toUInt(&isNumber);
    if (!isNumber) return std::nullopt;
    if (scheme == 1) return Theme::kDark;
    if (scheme == 2) return Theme::kLight;
    return std::nullopt;  // no preference
}

// Undoes the sRGB curve of each channel, then weighs them; the weights add up to 1, so black gives
// 0 and white 1. A channel of 0x80, about 0.502, becomes about 0.216.
double Luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

}  // namespace

Theme DesktopTheme() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // An answer from Qt returns here, without the blocking portal call.
    if (const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme(); scheme != Qt::ColorScheme::Unknown)
        return scheme == Qt::ColorScheme::Dark ? Theme::kDark : Theme::kLight;
#endif
    if (const std::optional<Theme> portal = PortalTheme()) return *portal;
    return IsDark(DesktopPalette()) ? Theme::kDark : Theme::kLight;
}

Theme CurrentTheme() { return IsDark(QApplication::palette()) ? Theme::kDark : Theme::kLight; }

void ApplyTheme(Theme theme) {
    // Must come before the setPalette calls: the first use takes the copy of the desktop's
    // palette.
    const QPalette& desktop = DesktopPalette();
    // True when both are dark or both are light: a light theme on a light desktop compares false
    // with false and restores the desktop's palette.
    if ((theme == Theme::kDark) == IsDark(desktop)) QApplication::setPalette(desktop);
    else if (theme == Theme::kDark) QApplication::setPalette(DarkPalette());
    else QApplication::setPalette(QApplication::style()->standardPalette());
}

QPalette DarkPalette() {
    const QColor window(0x2d, 0x2d, 0x2d), base(0x1e, 0x1e, 0x1e), text(0xe6, 0xe6, 0xe6), dim(0x80, 0x80, 0x80);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, QColor(0x3c, 0x3c, 0x3c));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dim);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    // The bevel shades descend around Button's 0x35: 0x50, 0x42, then 0x25, 0x19 and black. Keep
    // that order, or raised edges look sunken.
    palette.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    palette.setColor(QPalette::Midlight, QColor(0x42, 0x42, 0x42));
    palette.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    palette.setColor(QPalette::Dark, QColor(0x19, 0x19, 0x19));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x6f, 0xb8));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x6c, 0xb6, 0xff));
    palette.setColor(QPalette::LinkVisited, QColor(0xc0, 0x9b, 0xff));
    // setColor without a group sets all groups, so the disabled colours have to come after the
    // general ones.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dim);
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    return palette;
}

// The order of the colours does not matter. Black and white give 1.05 / 0.05 = 21, equal colours
// 1; the added 0.05 keeps the divisor above zero.
double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = Luminance(first), b = Luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace widgets
