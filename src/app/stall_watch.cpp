/*
 * StallWatch hands tasks and timed waits straight to the real port, but splits an unbounded wait
 * into rounds of `patience`. After each unfinished round it logs what is waited for, built by
 * StallText, and asks whether to end. A yes closes the group gate, waits for the group under way,
 * logs the end and ends the process, and reopens the gate if that call returns.
 */
#include "app/stall_watch.h"

#include <utility>

#include "platform/code_page.h"

namespace kelvane {
namespace {

// Whole seconds, cut down: 59.9 s reads 59.
std::string Seconds(std::chrono::steady_clock::duration length) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(length).count());
}

}  // namespace

std::string StallText(const std::optional<DeviceCall>& call, bool groupUnderWay,
                      std::chrono::steady_clock::duration waited,
                      std::chrono::steady_clock::time_point now) {
  if (call) {
    // A call without an entry-point name shows an empty name.
    const std::string name = call->entryPoint != nullptr ? call->entryPoint : "";
    // The device call's own age, not the wait's: a call begun 40 s before a 10 s wait reads 40.
    const std::string seconds = Seconds(now - call->since);
    if (call->waitingForTurn) {
      return Gbk("税控盘已有") + seconds + Gbk("秒被另一个程序占用，本程序的 ") + name +
             Gbk(" 调用在等它用完");
    }
    return Gbk("税控盘已有") + seconds + Gbk("秒没有应答（") + name + Gbk(" 调用尚未返回）");
  }
  if (groupUnderWay) {
    return Gbk("正在导出的一组发票已等待") + Seconds(waited) + Gbk("秒，尚未写完并记入上传日志");
  }
  return Gbk("进行中的自动导出、查询或导出已等待") + Seconds(waited) + Gbk("秒，仍未结束");
}

std::string EndWhileStalledQuestion(const std::string& text) {
  return text + Gbk("，程序在等待它结束。\n要现在结束程序吗？选“是”立即结束程序"
                    "（正在导出的发票会先记入上传日志）；选“否”继续等待。");
}

StallWatch::StallWatch(UiThreadPort& ui, const TaxDiskLibrary& taxDisk, GroupGate& groupGate,
                       EventLog& eventLog, std::chrono::milliseconds wait,
                       AskToEndWhileStalled asker, std::function<void()> end)
    : uiThread(ui),
      library(taxDisk),
      gate(groupGate),
      events(eventLog),
      patience(wait),
      ask(std::move(asker)),
      endProcess(std::move(end)) {}

void StallWatch::Post(std::function<void()> task) { uiThread.Post(std::move(task)); }

bool StallWatch::WaitWhileHandlingEventsFor(ManualResetEvent& done,
                                            std::chrono::milliseconds timeout) {
  return uiThread.WaitWhileHandlingEventsFor(done, timeout);
}

void StallWatch::WaitWhileHandlingEvents(ManualResetEvent& done) {
  // Taken once, so after the third round of a 10-second patience the text says about 30 seconds.
  const auto began = std::chrono::steady_clock::now();
  while (!uiThread.WaitWhileHandlingEventsFor(done, patience)) {
    const auto now = std::chrono::steady_clock::now();
    const std::string text =
        StallText(library.CallUnderWay(), !gate.Idle().IsSet(), now - began, now);
    // The technician learns what held the program up, whatever the answer.
    events.Write(Gbk("等待：") + text);
    // On "no" the loop waits again; if `done` was set meanwhile, the next timed wait returns true
    // at once and the loop ends.
    if (ask(text, [&done] { return done.IsSet(); })) EndBetweenGroups(text);
  }
}

void StallWatch::EndBetweenGroups(const std::string& text) {
  gate.Close();
  // No file of a group stands in the folder without its row: the group under way ends first.
  uiThread.WaitWhileHandlingEvents(gate.Idle());
  events.Write(Gbk("应使用者要求立即结束程序，不再等待：") + text);
  endProcess();
  // Reached only when endProcess returns; the gate opens again and the wait goes on.
  gate.Open();
}

}  // namespace kelvane
