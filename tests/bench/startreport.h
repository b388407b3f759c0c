#ifndef STARTREPORT_H
#define STARTREPORT_H

#include <QByteArray>
#include <QObject>
#include <QtGlobal>
#include <functional>

// What the start benchmark's helpers report on stdout, one "<name> <value>" line each: times in
// nanoseconds of the monotonic clock, which bench_appmain shares, and CPU times in nanoseconds.
namespace StartReport {

void line(const char *name, qint64 value);
// The CPU time of every thread of this process so far, which the machine's load changes little.
qint64 processCpuNs();
// The CPU time of the calling thread so far.
qint64 threadCpuNs();
// "rss <VmRSS in kB> peak <VmHWM in kB>".
void memory();

// Calls done() once the first paint of a main window has returned.
void onFirstPaint(std::function<void()> done);

} // namespace StartReport

#endif // STARTREPORT_H
