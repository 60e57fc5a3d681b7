// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's icon: a rounded blue square with a white "M", drawn for each size so that the small
// one stays crisp.
#include "Icon.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "resource.h"

namespace platform {
namespace {

QPixmap DrawEditorIcon(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, and the corners outside the rounded square are not
    // painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margin leaves room for the half of the outline that falls outside the square. At size 32
    // it is 2, which gives a square of 28 with a corner radius of 6.4.
    const qreal margin = size / 16.0;
    const QRectF square(margin, margin, size - 2 * margin, size - 2 * margin);
    QLinearGradient fill(square.topLeft(), square.bottomRight());
    fill.setColorAt(0, QColor(0x3d, 0x7e, 0xdb));
    fill.setColorAt(1, QColor(0x1c, 0x3f, 0x8c));
    painter.setPen(QPen(QColor(0x12, 0x2a, 0x5e), size >= 32 ? 1.5 : 1.0));
    painter.setBrush(fill);
    painter.drawRoundedRect(square, size / 5.0, size / 5.0);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Multiplied before dividing, as 5 / 8 alone is 0 in integers. Sizes 16, 32 and 48 give
    // letters of 10, 20 and 30 pixels; the floor of 8 matters below size 13.
    font.setPixelSize(qMax(8, size * 5 / 8));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(square, Qt::AlignCenter, QStringLiteral("M"));
    return pixmap;
}

}  // namespace

QIcon LoadIconResource(int id) {
    if (id != ids::kMainIcon) return {};
    QIcon icon;
    for (const int size : {16, 32, 48}) icon.addPixmap(DrawEditorIcon(size));
    return icon;
}

}  // namespace platform
