/*
 * Draws the four signal pictures once, at the first call, and hands out copies from then on, so
 * the Qt application object must exist by then.
 */
#include "ui/SignalPictures.h"

#include <QPainter>

#include <array>

namespace SignalPictures {

QPixmap picture(int index)
{
    static const std::array<QPixmap, 4> pictures = [] {
        std::array<QPixmap, 4> out;
        constexpr int width = 158, height = 127, bars = 4, gap = 10;
        // (158 - 10 * 5) / 4 = 27: four bars have five gaps, counting both outer edges.
        constexpr int barWidth = (width - gap * (bars + 1)) / bars;
        for (int level = 0; level < 4; ++level) {
            QPixmap pm(width, height);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            for (int bar = 0; bar < bars; ++bar) {
                // The heights come to 31, 63, 95 and 127.
                const int barHeight = height * (bar + 1) / bars;
                const QRectF r(gap + bar * (barWidth + gap), height - barHeight, barWidth, barHeight);
                const bool lit = bar <= level;
                p.setPen(QPen(QColor(0x40, 0x40, 0x40), 3));
                p.setBrush(lit ? QColor(0x2e, 0xa0, 0x43) : QColor(0xd0, 0xd0, 0xd0));
                // Drawn in by half the 3-pixel pen, so the outline stays inside the bar.
                p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
            }
            out[static_cast<size_t>(level)] = pm;
        }
        return out;
    }();
    // An index of -1 gives picture 0, and 9 gives picture 3.
    return pictures[static_cast<size_t>(qBound(0, index, 3))];
}

} // namespace SignalPictures
