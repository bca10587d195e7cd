#pragma once
// While the window's thread serves its events from inside a long act of its
// own (a copy to or from the card, a large program read and put into the
// editor), the operator's input reaches only what the act lets through
// (Stop): nothing else may start meanwhile. A modal box would swallow Stop
// with the rest. A box opened meanwhile (a notice from another thread) is
// answered as ever: its own modality keeps the rest out.

#include <QObject>

#include <functional>

namespace sparvel {

class OperatorInputGate final : public QObject {
public:
    // `takes(target)`: the operator's input to `target` gets through.
    explicit OperatorInputGate(std::function<bool(QObject*)> takes) : takes_(std::move(takes)) {}
    ~OperatorInputGate() override { close(); }
    OperatorInputGate(const OperatorInputGate&) = delete;
    OperatorInputGate& operator=(const OperatorInputGate&) = delete;

    // Filters the application's events from `open` to `close`.
    void open();
    void close();

    // Open for as long as it lives.
    class Opened {
    public:
        explicit Opened(OperatorInputGate& gate) : gate_(gate) { gate_.open(); }
        ~Opened() { gate_.close(); }
        Opened(const Opened&) = delete;
        Opened& operator=(const Opened&) = delete;

    private:
        OperatorInputGate& gate_;
    };

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    std::function<bool(QObject*)> takes_;
    bool open_ = false;
};

} // namespace sparvel
