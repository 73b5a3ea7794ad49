#pragma once

#include <vector>

#include "platform/Geometry.h"

namespace zolvex {

class MapDocument;
class MapObject;

// The tiles of a frame held back for its missing tiles that were drawn before the frame
// was composed: the ones already in when the frame was laid out, and the ones that arrived
// while it waited. Composing the frame then draws only the rest. They were drawn for one
// layout of the view; a frame laid out otherwise starts afresh.
class EarlyTiles {
 public:
  // Where the frame's tiles land: the document, the view's place and size, the margins of
  // narrow content, the level and the scale.
  struct Layout {
    const MapDocument* document = nullptr;
    int viewX = 0, viewY = 0, width = 0, height = 0, marginX = 0, marginY = 0, level = 0;
    double scaleX = 1, scaleY = 1;
    bool operator==(const Layout&) const = default;
  };

  // Keeps what was drawn when the layout is the one drawn for; else forgets it and starts
  // the layout with nothing drawn.
  void Begin(const Layout& layout);
  bool IsFor(const Layout& layout) const { return active_ && layout_ == layout; }
  bool Active() const { return active_; }
  const Layout& For() const { return layout_; }
  void Forget();

  // The items of the held frame, in its drawing order.
  void SetItems(std::vector<MapObject*> items) { items_ = std::move(items); }
  const std::vector<MapObject*>& Items() const { return items_; }

  void MarkDrawn(MapObject* item, const platform::Rect& at) { drawn_.push_back({item, at}); }
  // Whether item was drawn at that place of the frame.
  bool WasDrawn(const MapObject* item, const platform::Rect& at) const;
  std::size_t DrawnCount() const { return drawn_.size(); }

 private:
  struct Drawn {
    const MapObject* item;
    platform::Rect at;
  };
  bool active_ = false;
  Layout layout_;
  std::vector<MapObject*> items_;
  std::vector<Drawn> drawn_;
};

}  // namespace zolvex
