// The print system's view of a print queue (see print_queue.h).
#include "platform/dos/print_queue.h"

#include <cups/cups.h>

#include <cstdlib>
#include <memory>

namespace dos {
namespace {

// Turns the words of a print command into a verdict on its queue. AskPrintQueue reads the server
// and queue options, connects within kConnectMs, looks the queue up and judges it by its state and
// accepting options. Only a queue found unfit costs a further request, in StateWords, for the text
// that explains it. The small deleters tie each libcups object to a unique_ptr, so every early
// return releases what was acquired.
constexpr int kConnectMs = 3000;

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
struct DestFreer {
  // The count of 1 fits cupsGetNamedDest, which returns a single destination, not an array.
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

// The value of lp's option `letter` ("-dQUEUE" or "-d QUEUE"), "" when not given.
std::string OptionOf(const std::vector<std::string>& words, char letter) {
  const std::string flag = std::string("-") + letter;
  std::string value;
  // Starts at 1 to skip the command itself. A repeated option overwrites the earlier value, and a
  // bare flag as the last word is ignored.
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i] == flag && i + 1 < words.size()) value = words[++i];
    else if (words[i].size() > 2 && words[i].compare(0, 2, flag) == 0) value = words[i].substr(2);
  }
  return value;
}

// The queue's own words for its state: its state message, else its state reasons.
std::string StateWords(http_t* http, const cups_dest_t& dest) {
  std::string words;
  const char* uri = cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
  // Declared outside the if because uri may point into it until the request is built.
  char assembled[HTTP_MAX_URI];
  if (!uri) {
    httpAssembleURIf(HTTP_URI_CODING_ALL, assembled, sizeof assembled, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", dest.name);
    uri = assembled;
  }
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
  // cupsDoRequest frees the request itself, so only the response needs an owner.
  std::unique_ptr<ipp_t, IppDeleter> response(cupsDoRequest(http, request, "/"));
  if (response) {
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT)) {
      if (const char* text = ippGetString(a, 0, nullptr)) words = text;
    }
  }
  if (words.empty()) {
    const char* reasons = cupsGetOption("printer-state-reasons", dest.num_options, dest.options);
    if (reasons && std::string(reasons) != "none") words = reasons;
  }
  return words;
}

}  // namespace

PrintQueueState AskPrintQueue(const std::vector<std::string>& words) {
  // Starts as kNoPrintSystem, which the early returns below rely on.
  PrintQueueState state;
  const std::string server = OptionOf(words, 'h');
  const std::string queue = OptionOf(words, 'd');
  std::string host = server.empty() ? cupsServer() : server;
  int port = ippPort();
  // Only a host given with -h is split: "box:8631" becomes host "box" and port 8631. A leading "/"
  // marks a domain socket path, which is left whole.
  if (const size_t colon = host.rfind(':'); !server.empty() && host[0] != '/' && colon != std::string::npos) {
    port = std::atoi(host.c_str() + colon + 1);
    host.resize(colon);
  }
  std::unique_ptr<http_t, HttpCloser> http(
      httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr));
  if (!http) return state;  // no print system to ask
  std::unique_ptr<cups_dest_t, DestFreer> dest(cupsGetNamedDest(http.get(), queue.empty() ? nullptr : queue.c_str(), nullptr));
  if (!dest) {
    // An unavailable service says nothing about the queue, so it must not be reported as missing.
    if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) return state;
    state.kind = PrintQueueState::kNotReady;
    state.text = queue.empty() ? "no default print queue" : "print queue " + queue + ": no such queue";
    return state;
  }
  const std::string name = std::string("print queue ") + dest->name;
  const char* printerState = cupsGetOption("printer-state", dest->num_options, dest->options);
  const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  std::string why;
  // Stopped takes precedence over not accepting; an option that is absent counts as no objection.
  if (printerState && std::atoi(printerState) == IPP_PSTATE_STOPPED) why = "stopped";
  else if (accepting && std::string(accepting) == "false") why = "not accepting jobs";
  if (why.empty()) {
    state.kind = PrintQueueState::kReady;
    return state;
  }
  const std::string own = StateWords(http.get(), *dest);
  state.kind = PrintQueueState::kNotReady;
  // For example "print queue laser: stopped - Out of paper".
  state.text = name + ": " + why + (own.empty() ? "" : " - " + own);
  return state;
}

}  // namespace dos
