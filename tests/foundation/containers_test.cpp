/*
 * Checks a list with fixed storage and a list of subscribers. CustomArray fills its storage from
 * the front and keeps a count of the used slots; searches, sorting and removal are bound by that
 * count, whereas the indexer reaches the whole storage. The tests use this difference, writing and
 * reading slots past the count to see what is left in them. The last test subscribes callables to
 * an EventHandler and records the order in which Notify() reaches them.
 */
#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/CustomArray.h"
#include "foundation/EventHandler.h"

using ::testing::ElementsAre;

namespace {
// Array() gives the storage, which can be longer than the list, so only the first Count() elements
// are copied for comparison.
template <class T>
std::vector<T> Used(const CustomArray<T>& a) {
    return std::vector<T>(a.Array().begin(), a.Array().begin() + a.Count());
}
// Three elements in five slots. The spare room matters to the tests: it tells capacity from count
// and leaves slots past the end to look at.
CustomArray<std::string> Abc() {
    CustomArray<std::string> a(5);
    for (const char* s : {"a", "b", "c"}) a.Add(s);
    return a;
}
}  // namespace

TEST(CustomArrayTest, FullListRefusesAddAndStaysUnchanged) {
    CustomArray<int> a(2);
    a.Add(1);
    a.Add(2);
    EXPECT_THROW(a.Add(3), ArgumentOutOfRangeException);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Capacity(), 2);
    EXPECT_THAT(Used(a), ElementsAre(1, 2));
    EXPECT_EQ(CustomArray<int>().Capacity(), 50);
}

// Copying three elements out of five slots gives a capacity of 3, so the copy refuses the very
// next Add although the source would still take two.
TEST(CustomArrayTest, CopyHasTheSourceCountAsCapacityAndIsIndependent) {
    CustomArray<std::string> source = Abc();
    CustomArray<std::string> copy(source);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Capacity(), 3);
    EXPECT_THAT(Used(copy), ElementsAre("a", "b", "c"));
    copy[0] = "z";
    EXPECT_EQ(source[0], "a");
    EXPECT_THROW(copy.Add("d"), ArgumentOutOfRangeException) << "a copy is full";
}

TEST(CustomArrayTest, RemoveAtShiftsDownAndClearsTheFreedSlot) {
    CustomArray<std::string> a = Abc();
    a.RemoveAt(0);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_THAT(Used(a), ElementsAre("b", "c"));
    // Index 2 is past the count but within the storage, so reading it is allowed and shows that no
    // old string is held there.
    EXPECT_EQ(a[2], "") << "freed slot reset";
    EXPECT_TRUE(a.Remove("c"));
    EXPECT_FALSE(a.Remove("c"));
    EXPECT_THAT(Used(a), ElementsAre("b"));
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a[0], "");
}

// The used elements are 4, 7, 4, 9 at indexes 0 to 3. Forward searches take a start and a length
// running up; FindLastIndex takes a start and a length running down from it.
TEST(CustomArrayTest, SearchesCoverOnlyTheUsedElements) {
    CustomArray<int> a(10);
    for (int v : {4, 7, 4, 9}) a.Add(v);
    a[6] = 7;  // a stale slot past the count is not searched
    auto is7 = [](const int& v) { return v == 7; };
    auto is4 = [](const int& v) { return v == 4; };
    EXPECT_EQ(a.FindIndex(is7), 1);
    EXPECT_EQ(a.FindLastIndex(is7), 1);
    EXPECT_EQ(a.FindLastIndex(is4), 2);
    EXPECT_EQ(a.FindIndex(2, is4), 2);
    // A length of 1 from index 3 covers only the 9.
    EXPECT_EQ(a.FindIndex(3, 1, is4), -1);
    // Runs down from index 1: the 7 does not match, the 4 at index 0 does.
    EXPECT_EQ(a.FindLastIndex(1, is4), 0);
    EXPECT_EQ(a.FindLastIndex(3, 1, is4), -1);
    EXPECT_EQ(a.IndexOf(4, 1), 2);
    // Covers indexes 0 to 2, and the 9 is at 3.
    EXPECT_EQ(a.IndexOf(9, 0, 3), -1);
    EXPECT_THAT(a.FindAll(is4), ElementsAre(4, 4));
    EXPECT_EQ(a.Find([](const int& v) { return v > 5; }), 7);
    EXPECT_EQ(a.FindLast([](const int& v) { return v > 5; }), 9);
    // A miss returns a default value, which for int looks just like a stored 0. Exists() or
    // FindIndex() can tell the two apart.
    EXPECT_EQ(a.Find([](const int& v) { return v > 100; }), 0);
    EXPECT_FALSE(a.Exists([](const int& v) { return v == 0; })) << "unused slots hold 0 but are not searched";
    // A positive result puts x after y, so y - x sorts from high to low.
    a.Sort([](const int& x, const int& y) { return y - x; });
    EXPECT_THAT(Used(a), ElementsAre(9, 7, 4, 4));
    EXPECT_EQ(a[6], 7) << "sorting leaves unused slots alone";
}

TEST(CustomArrayTest, ArgumentErrorsNameTheArgument) {
    CustomArray<int> a(10);
    for (int v : {1, 2, 3}) a.Add(v);
    auto any = [](const int&) { return true; };
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* param;
    };
    // With three elements in ten slots, the limits differ by call. FindLastIndex rejects a start
    // of 3, as it must start on an element; FindIndex(1, 3) would end at 4, past the count;
    // FindLastIndex(1, 3) has only two elements to go back over. The indexer alone is bound by the
    // ten slots.
    const Case outOfRange[] = {
        {"FindIndex start past count", [&] { a.FindIndex(4, any); }, "startIndex"},
        {"FindIndex negative start", [&] { a.FindIndex(-1, 1, any); }, "startIndex"},
        {"FindIndex count past end", [&] { a.FindIndex(1, 3, any); }, "count"},
        {"FindLastIndex start at count", [&] { a.FindLastIndex(3, any); }, "startIndex"},
        {"FindLastIndex count before start", [&] { a.FindLastIndex(1, 3, any); }, "count"},
        {"IndexOf index past count", [&] { a.IndexOf(1, 4); }, "index"},
        {"IndexOf count past end", [&] { a.IndexOf(1, 2, 2); }, "count"},
        {"RemoveAt count", [&] { a.RemoveAt(3); }, "index"},
        {"RemoveAt negative", [&] { a.RemoveAt(-1); }, "index"},
        {"Sort count past end", [&] { a.Sort(1, 3, nullptr); }, "count"},
        {"indexer past storage", [&] { (void)a[10]; }, "index"},
    };
    for (const Case& c : outOfRange) {
        SCOPED_TRACE(c.what);
        // Caught by hand because the argument's name has to be read from the exception.
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const ArgumentOutOfRangeException& e) {
            EXPECT_EQ(e.ParamName(), c.param);
        }
    }
    const std::function<void()> missing[] = {
        [&] { a.Find(nullptr); },    [&] { a.FindIndex(nullptr); }, [&] { a.FindLastIndex(nullptr); },
        [&] { a.FindAll(nullptr); }, [&] { a.ForEach(nullptr); },   [&] { a.Sort(CustomArray<int>::Comparison{}); },
    };
    for (const auto& call : missing) EXPECT_THROW(call(), ArgumentNullException);
    EXPECT_EQ(a.Count(), 3);
}

// Null is an ordinary item here: it is found once it has been added, even though the free slots
// held null before that.
TEST(CustomArrayTest, ContainsOfAnEmptyItemMatchesOnlyAUsedEmptySlot) {
    auto x = std::make_shared<int>(1);
    CustomArray<std::shared_ptr<int>> a(4);
    a.Add(x);
    EXPECT_FALSE(a.Contains(nullptr)) << "unused slots are empty but not in use";
    EXPECT_TRUE(a.Contains(x));
    a.Add(nullptr);
    EXPECT_TRUE(a.Contains(nullptr));
}

TEST(EventHandlerTest, NotifyCallsEverySubscriptionInOrderDuplicatesIncluded) {
    std::vector<std::string> calls;
    Extentions::Patterns::EventHandler<> plain;
    auto first = [&] { calls.push_back("first"); };
    plain.Subscribe(first);
    plain.Subscribe([&] { calls.push_back("second"); });
    // The same callable is subscribed a second time and gets a second call, in its own place in
    // the order.
    plain.Subscribe(first);
    plain.Notify();
    EXPECT_THAT(calls, ElementsAre("first", "second", "first"));

    Extentions::Patterns::EventHandler<int> withInfo;
    std::vector<int> got;
    withInfo.Subscribe([&](int v) { got.push_back(v); });
    withInfo.Subscribe([&](int v) { got.push_back(-v); });
    withInfo.Notify(5);
    EXPECT_THAT(got, ElementsAre(5, -5));
}
