#pragma once

#include <QPixmap>

// The four Wi-Fi signal pictures (weakest first), drawn at 158 x 127 pixels.
namespace SignalPictures {
QPixmap picture(int index);
}
