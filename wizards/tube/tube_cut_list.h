#pragma once
// All cuts on the tube in creation order, the path under the pointer and the
// selected one, and the edits the view's actions make to them.

#include "wizards/tube/cut_builders.h"

#include <optional>
#include <vector>

namespace sparvel::tube {

// How the scene draws a path: red, orange under the pointer, yellow selected.
enum class PathLook { Idle, Hovered, Selected };

class TubeCutList {
public:
    // NewCut: appends the cut; it becomes the last path.
    size_t add(Cut cut);
    // clearpaths: every cut goes, and with them hover and selection.
    void clearpaths();

    size_t CutCount() const { return paths_.size(); }
    const std::vector<CutPath>& Tagli() const { return paths_; }
    const std::vector<TCutInfo>& CutInfos() const { return infos_; }
    const CutPath& path(size_t index) const { return paths_.at(index); }
    const TCutInfo& info(size_t index) const { return infos_.at(index); }

    // The start marker of a path: its first point where the scene shows it.
    // A path without points has its marker on the axis at its X position.
    Vec3 marker(size_t index) const;

    std::optional<size_t> selection() const { return selection_; }
    std::optional<size_t> hovered() const { return temp_; }
    PathLook look(size_t index) const;
    // Index of the selection; 0 without one.
    size_t IndexOfSelection() const { return selection_.value_or(0); }

    // The pointer moved with no button held over `picked` (none: over no path).
    void hover(std::optional<size_t> picked);
    // A left click that did not move: toggles the path under the pointer
    // as the selection.
    void click();

    // Actions; each needs a selection and does nothing without one.
    // RemovePath: the later cuts move down by one.
    void RemovePath();
    // Posizione: a new X position, or a shift of it with `relative`.
    void setPosition(double value, bool relative);
    // Duplica: a copy of the selection at the position given as for Posizione;
    // the copy becomes the selection. Its index, none without a selection.
    std::optional<size_t> duplicate(double value, bool relative);
    // Ruota.
    void setRotation(double degrees);
    // Direzione: "Sinistra" (left) or "Destra".
    void setDirection(bool left);
    // What Direzione preselects: "Destra" when the selection is rolled.
    bool directionIsRight() const;

    // The actions' enabling.
    bool canEditSelection() const { return selection_.has_value(); }
    bool canGenerate() const { return !paths_.empty(); }

private:
    std::vector<CutPath> paths_;
    std::vector<TCutInfo> infos_;
    std::optional<size_t> selection_;
    std::optional<size_t> temp_;
};

} // namespace sparvel::tube
