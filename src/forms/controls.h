#pragma once

#include "data/dataset/subscription.h"

#include <functional>
#include <string>
#include <utility>

namespace nb {

// State of one control as the window logic sees it. The widgets that show it
// listen through onChange; tests read it directly.
class ControlModel {
public:
    explicit ControlModel(std::string name) : name_(std::move(name)) {}
    virtual ~ControlModel() = default;
    ControlModel(const ControlModel&) = delete;
    ControlModel& operator=(const ControlModel&) = delete;

    const std::string& name() const { return name_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled)
    {
        if (enabled_ == enabled)
            return;
        enabled_ = enabled;
        changed();
    }

    // Any change of what the control shows.
    [[nodiscard]] Subscription onChange(std::function<void()> listener) { return listeners_.add(std::move(listener)); }

protected:
    void changed() { listeners_.notify(); }

private:
    std::string name_;
    bool enabled_ = true;
    Listeners<> listeners_;
};

class TextControl : public ControlModel {
public:
    using ControlModel::ControlModel;
    const std::string& text() const { return text_; }
    void setText(std::string text)
    {
        if (text_ == text)
            return;
        text_ = std::move(text);
        changed();
    }
    // Shown so that it catches the eye: what it holds is not as it should be.
    bool alerting() const { return alerting_; }
    void setAlerting(bool alerting)
    {
        if (alerting_ == alerting)
            return;
        alerting_ = alerting;
        changed();
    }

private:
    std::string text_;
    bool alerting_ = false;
};

class CheckControl : public ControlModel {
public:
    using ControlModel::ControlModel;
    bool checked() const { return checked_; }
    void setChecked(bool checked)
    {
        if (checked_ == checked)
            return;
        checked_ = checked;
        changed();
    }

private:
    bool checked_ = false;
};

// A timer is on while enabled; the widget layer fires its handler.
class TimerControl : public ControlModel {
public:
    TimerControl(std::string name, int intervalMs) : ControlModel(std::move(name)), intervalMs_(intervalMs)
    {
        setEnabled(false);
    }
    int interval() const { return intervalMs_; }

private:
    int intervalMs_;
};

} // namespace nb
