#pragma once

// Small helpers shared by the in-process benchmark programs.

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace Bench {

// Runs the event loop for this long.
void waitMs(int milliseconds);

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

// The value of "--name VALUE" on the command line, or the fallback.
QString option(const QStringList &arguments, const QString &name, const QString &fallback);

double toMs(std::int64_t ns);

// The longest time between two consecutive instants of `marks` inside
// [fromNs, toNs], both ends counted as instants.
std::int64_t longestGapNs(const std::vector<std::int64_t> &marks, std::int64_t fromNs,
                          std::int64_t toNs);

// Prints the object as one line of JSON on standard output.
void printJson(const QJsonObject &object);

// Records when a top-level widget starts each frame (its update requests).
class FrameClock : public QObject
{
public:
    explicit FrameClock(QWidget *window);
    std::vector<std::int64_t> frames;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Tree memory and idle CPU of this process and its children, as JSON.
QJsonObject treeMemory();
QJsonObject idleCpu(int seconds);

} // namespace Bench
