#!/usr/bin/env python3
"""scripts/check_refs.py on a small source tree.

The tree declares a component class, a descendant reached through a second header and a
template base, and a window; a header holds every form a raw pointer member may take. The
check must name each raw pointer to a component and nothing else.
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check_refs.py")

FILES = {
    "platform/core/Component.h": """\
#pragma once
class TPersistent {};
class TComponent : public TPersistent {
    TComponent* owner_ = nullptr;  // platform/ is not scanned
};
""",
    "chart/engine/Chart.h": """\
#pragma once
template <class T> class TBase : public T {};
class TCustomChart : public TBase<TComponent> {};
class TChart final : public TCustomChart {};
""",
    "chart/editor/Holder.h": """\
#pragma once
#define QB_CLASS(a, b)
// TChart* commented_;
class THolder : public QWidget {
    QB_CLASS(THolder, QWidget)
public:
    TChart* Chart() const { return chart_; }
    void Set(TChart* chart) { chart_ = chart; }
    std::function<void(TChart*)> onChart_;
    QWidget* widget_ = nullptr;
    TComponentRef<TChart> guarded_;
    static constexpr const char* kName = "TChart* inString_;";
    static constexpr int kShifted = 1 << 28;
    TChart* afterShift_ = nullptr;

private:
    TChart* chart_ = nullptr;
    TCustomChart *first_ = nullptr, *second_;
    std::vector<TComponent*> list_;
    const TChart* const fixed_{nullptr};
    struct TInner {
        TCustomChart* inner_;
    };
};
""",
}

EXPECTED = {"THolder::afterShift_", "THolder::chart_", "THolder::first_", "THolder::second_", "THolder::list_", "THolder::fixed_",
            "TInner::inner_"}


def main():
    with tempfile.TemporaryDirectory() as tree:
        for rel, text in FILES.items():
            path = os.path.join(tree, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        run = subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)
        named = {line.split(": ")[1] for line in run.stdout.splitlines() if "raw pointer" in line}
        failures = []
        if run.returncode != 1:
            failures.append(f"exit code {run.returncode}, expected 1")
        if named != EXPECTED:
            failures.append(f"missed {sorted(EXPECTED - named)}, named wrongly {sorted(named - EXPECTED)}")
        for failure in failures:
            print(failure)
        if failures:
            print(run.stdout)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
