#include "view/EarlyTiles.h"

#include <algorithm>

namespace zolvex {

void EarlyTiles::Begin(const Layout& layout) {
  if (IsFor(layout)) return;
  Forget();
  active_ = true;
  layout_ = layout;
}

void EarlyTiles::Forget() {
  active_ = false;
  items_.clear();
  drawn_.clear();
}

bool EarlyTiles::WasDrawn(const MapObject* item, const platform::Rect& at) const {
  return std::any_of(drawn_.begin(), drawn_.end(), [&](const Drawn& d) { return d.item == item && d.at == at; });
}

}  // namespace zolvex
