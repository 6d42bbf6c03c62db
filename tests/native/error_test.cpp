#include <gtest/gtest.h>

#include "tessel/application.h"
#include "tessel/error.h"
#include "tessel/fault.h"
#include "tessel/result.h"

namespace tessel {
namespace {

TEST(Error, CodeAndHRESULTTexts) {
  struct Case {
    Error error;
    const char* message;
  };
  const Case cases[] = {
      {errorFromCode("GetDC", 0), "GetDC"},
      {errorFromCode("GetDC", 6), "GetDC: Error 6"},
      {errorFromCode("SetWindowPos", 5), "SetWindowPos: Error 5"},
      {errorFromCode("X", 0xFFFFFFFFu), "X: Error 4294967295"},
      {errorFromHRESULT("OleInitialize", static_cast<std::int32_t>(0x80004005u)), "OleInitialize: Error -2147467259"},
      {errorFromHRESULT("OleInitialize", 1), "OleInitialize: Error 1"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.error.IsToolkitError());
    EXPECT_EQ(c.error.Message(), c.message);
  }
}

TEST(Error, FullTextIsMessageBlankLineStackAndTrace) {
  Error err = newError("x");
  EXPECT_FALSE(err.Stack().empty());
  EXPECT_EQ(err.Text(), "x\n\nStack:\n" + err.Stack());
}

TEST(Error, WrapErrKeepsToolkitErrorsAndWrapsForeignOnes) {
  Error toolkit = newError("inner");
  EXPECT_TRUE(wrapErr(toolkit).SameAs(toolkit));
  EXPECT_TRUE(wrapError(toolkit).SameAs(toolkit));
  EXPECT_TRUE(wrapErrorNoPanic(toolkit).SameAs(toolkit));

  Error foreign = Error::Foreign("disk full");
  Error wrapped = wrapErr(foreign);
  EXPECT_TRUE(wrapped.IsToolkitError());
  EXPECT_FALSE(wrapped.SameAs(foreign));
  EXPECT_TRUE(wrapped.Inner().SameAs(foreign));
  EXPECT_EQ(wrapped.Message(), "disk full");
  EXPECT_FALSE(wrapped.Stack().empty());
}

TEST(Error, MessageFallsBackThroughInnerErrors) {
  Error empty;
  EXPECT_EQ(empty.Message(), "");
  EXPECT_FALSE(empty);
  Error twice = wrapErr(wrapErr(Error::Foreign("deep")));
  EXPECT_EQ(twice.Message(), "deep");
}

TEST(Error, AbortOnErrorRaisesTheNewErrorAndLoggingWritesIt) {
  abortOnError = true;
  try {
    (void)newError("fatal one");
    ADD_FAILURE() << "no fault raised";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.CarriedError().Message(), "fatal one");
  }
  EXPECT_NO_THROW((void)newErrorNoPanic("quiet"));
  abortOnError = false;

  errorLogging = true;
  ::testing::internal::CaptureStderr();
  (void)newErrorNoPanic("logged");
  std::string log = ::testing::internal::GetCapturedStderr();
  errorLogging = false;
  EXPECT_NE(log.find("logged\n\nStack:\n"), std::string::npos) << log;
}

TEST(Result, CarriesValueOrError) {
  Result<int> good = 5;
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 5);
  EXPECT_FALSE(good.error());
  Result<int> bad = newError("no");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "no");
  Result<void> ok = Ok();
  EXPECT_TRUE(ok);
}

// The Panicking event is process-wide, so every case that needs it empty runs
// in a child process (death tests fork).
TEST(PanickingDeathTest, FaultWithNothingEverAttachedEndsTheProcess) {
  EXPECT_DEATH(GuardFaults<int>([]() -> int { Panic("window class already registered"); }, 0),
               "tessel: fatal: window class already registered");
}

TEST(Panicking, FaultIsPublishedOnceASlotExistedEvenIfDetached) {
  // Slot made and detached: the fault is caught and published to no one.
  Event::Handler unused;
  int handle = Application::Instance().Panicking().Attach([](const Error&) { FAIL() << "detached"; });
  Application::Instance().Panicking().Detach(handle);
  EXPECT_EQ(GuardFaults<int>([]() -> int { Panic("caught"); }, 7), 7);

  std::vector<std::string> published;
  handle = Application::Instance().Panicking().Attach([&](const Error& e) { published.push_back(e.Message()); });
  Error carried = newError("carried");
  (void)GuardFaults<int>([&]() -> int { throw Fault(carried); }, 0);
  (void)GuardFaults<int>([]() -> int { throw std::out_of_range("index 9"); }, 0);
  (void)GuardFaults<int>([]() -> int { Panic("plain text"); }, 0);
  Application::Instance().Panicking().Detach(handle);
  EXPECT_EQ(published, (std::vector<std::string>{"carried", "index 9", "plain text"}));
}

}  // namespace
}  // namespace tessel
