#include "tessel/property.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "poisoned_storage.h"
#include "tessel/fault.h"

namespace tessel {
namespace {

// A window stand-in owning one value: its setter stores the value and
// publishes the change, as widgets do.
struct Owner {
  explicit Owner(PropertyValue initial = {}) : value(std::move(initial)) {}
  PropertyValue value;
  EventPublisher changed;
  int setterCalls = 0;
  // The setter swaps this error out with std::exchange, so only one call fails. setterCalls still
  // counts that failed call.
  Error failNextSet;  // when set, the next setter call fails with it

  Result<void> set(const PropertyValue& v) {
    ++setterCalls;
    // Returning before the assignment and Publish means a refused write leaves value unchanged and
    // tells no subscriber.
    if (failNextSet) return std::exchange(failNextSet, Error());
    value = v;
    changed.Publish();
    return Ok();
  }
  std::shared_ptr<Property> general() {
    // Both closures capture this, so the property reads and writes this Owner's value. Its change
    // event is the Owner's publisher.
    return NewProperty([this] { return value; }, [this](const PropertyValue& v) { return set(v); }, changed.Event());
  }
  // With a null setter the property is read-only; the ReadOnly test expects every write to fail
  // with the shared read-only error.
  std::shared_ptr<Property> readOnly() { return NewProperty([this] { return value; }, nullptr, changed.Event()); }
};

// A text widget stand-in (label, line edit): non-text counts as empty text.
struct TextOwner {
  explicit TextOwner(std::string initial = {}) : text(std::move(initial)) {}
  TextOwner(const TextOwner&) = delete;  // the property refers to this object
  std::string text;
  EventPublisher changed;
  // This initializer runs after text and changed, which are declared above it, so the closures and
  // changed.Event() see members that already exist.
  std::shared_ptr<Property> property = NewProperty(
      [this] { return PropertyValue(text); },
      [this](const PropertyValue& v) {
        const std::string* s = std::get_if<std::string>(&v);
        // A value that is not a string, such as none, a bool or an int64, is stored as empty text.
        text = s ? *s : std::string();
        changed.Publish();
        return Ok();
      },
      changed.Event());
  // Changes the text directly, without going through the property, and publishes, so bound targets
  // get the new text through the event alone.
  void type(std::string t) {  // the user edits the text
    text = std::move(t);
    changed.Publish();
  }
};

// A bool widget state stand-in (enabled, checked).
struct BoolOwner {
  bool on = false;
  EventPublisher changed;
  std::vector<bool> written;
  Error failNextSet;

  // The setter records each value in written before checking failNextSet. A refused write
  // therefore still shows up in written but leaves on unchanged.
  std::shared_ptr<Property> property(bool writable = true) {
    BoolPropertySetter set;
    if (writable)
      set = [this](bool v) -> Result<void> {
        written.push_back(v);
        if (failNextSet) return std::exchange(failNextSet, Error());
        on = v;
        changed.Publish();
        return Ok();
      };
    return NewBoolProperty([this] { return on; }, std::move(set), changed.Event());
  }
  void flip() {
    on = !on;
    changed.Publish();
  }
};

// An expression whose value the test sets.
struct TestExpression : Expression {
  PropertyValue value;
  EventPublisher changed;
  Event& Changed() override { return changed.Event(); }
  PropertyValue Value() const override { return value; }
  void set(PropertyValue v) {
    value = std::move(v);
    changed.Publish();
  }
};

// The shared_ptr<Expression> parameter type makes SetSource treat the property as an expression
// source, not as some other kind of PropertyValue.
std::shared_ptr<Expression> asSource(std::shared_ptr<Property> property) { return property; }

TEST(PropertyValue, LiteralsTakeTheIntendedKindAndPrintForErrors) {
  // Without a string alternative, a const char* literal would convert to bool, so the literal must
  // become text.
  EXPECT_TRUE(std::holds_alternative<std::string>(PropertyValue("text"))) << "a literal must not become a bool";
  EXPECT_TRUE(std::holds_alternative<std::int64_t>(PropertyValue(5)));
  struct Case {
    PropertyValue value;
    const char* text;
    const char* type;
  };
  // Null image and expression pointers print as "<nil>" but keep their own type names, unlike an
  // empty value.
  const Case cases[] = {
      {PropertyValue(), "<nil>", "<nil>"},           {true, "true", "bool"},
      {std::int64_t{-7}, "-7", "int64"},             {"가나", "가나", "string"},
      {std::shared_ptr<Image>(), "<nil>", "Image"}, {std::shared_ptr<Expression>(), "<nil>", "Expression"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PropertyValueText(c.value), c.text);
    EXPECT_STREQ(PropertyValueTypeName(c.value), c.type);
  }
  auto expression = std::make_shared<TestExpression>();
  // A non-null expression pointer prints as a hexadecimal address starting with "0x".
  EXPECT_EQ(PropertyValueText(std::shared_ptr<Expression>(expression)).rfind("0x", 0), 0u)
      << "pointers print the same way on every platform";
}

TEST(GeneralProperty, SetCallsTheSetterUnlessTheValueIsTheSameKindAndEqual) {
  struct Case {
    const char* name;
    PropertyValue current, next;
    int setterCalls;
  };
  // The setter is skipped only when both values are the same alternative and equal. int64 1 and
  // true differ in kind, so the setter runs. Empty text and none also differ, so the setter runs.
  const Case cases[] = {
      {"equal text", "a", "a", 0},
      {"other text", "a", "b", 1},
      {"equal integer", std::int64_t{1}, std::int64_t{1}, 0},
      {"bool true vs integer 1", std::int64_t{1}, true, 1},
      {"empty text vs none", PropertyValue(), "", 1},
      {"none vs none", PropertyValue(), PropertyValue(), 0},
  };
  for (const Case& c : cases) {
    Owner owner{c.current};
    int published = 0;
    owner.changed.Event().Attach([&] { ++published; });
    auto property = owner.general();
    ASSERT_TRUE(property->Set(c.next)) << c.name;
    EXPECT_EQ(owner.setterCalls, c.setterCalls) << c.name;
    // Counted through the Owner's own event, so a skipped setter must also mean no publication.
    EXPECT_EQ(published, c.setterCalls) << c.name << ": an unchanged value publishes nothing";
    EXPECT_EQ(property->Get(), c.next) << c.name;
  }
}

TEST(GeneralProperty, SetterErrorsAreReturned) {
  Owner owner{"old"};
  owner.failNextSet = newError("refused");
  auto result = owner.general()->Set("new");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Message(), "refused");
  EXPECT_EQ(owner.value, PropertyValue("old"));
}

TEST(ReadOnly, WritesAndBindingsFailWithTheSharedErrorAndChangeNothing) {
  Owner owner{"x"};
  BoolOwner focus;
  auto focused = NewReadOnlyBoolProperty([&] { return focus.on; }, focus.changed.Event());
  // A general property without a setter and a read-only bool property must behave the same here.
  const std::shared_ptr<Property> properties[] = {owner.readOnly(), focused};
  for (const auto& property : properties) {
    EXPECT_TRUE(property->ReadOnly());
    // Every write-like call returns the same shared error, including SetValidator with a null
    // validator. SameAs compares each one with ReadOnlyPropertyError().
    const Error errors[] = {
        property->Set(true).error(),
        property->Set("y").error(),
        property->SetSource(std::make_shared<TestExpression>()).error(),
        property->SetSource(PropertyValue()).error(),
        property->SetValidator(nullptr).error(),
    };
    for (const Error& error : errors) {
      ASSERT_TRUE(error);
      EXPECT_TRUE(error.SameAs(ReadOnlyPropertyError())) << error.Message();
      EXPECT_EQ(error.Message(), "read-only property");
    }
    EXPECT_EQ(property->Source(), PropertyValue());
  }
  EXPECT_EQ(owner.value, PropertyValue("x"));
  EXPECT_EQ(owner.setterCalls, 0);

  // Flipping after the refused writes shows the read-only property still reads the live state
  // through its getter.
  focus.flip();
  auto* condition = dynamic_cast<Condition*>(focused.get());
  ASSERT_NE(condition, nullptr) << "the read-only bool property is a condition";
  EXPECT_TRUE(condition->Satisfied());
  EXPECT_EQ(focused->Get(), PropertyValue(true));
  // asBoolProperty gives null for this condition, so code that writes bools cannot reach the focus
  // state through it.
  EXPECT_EQ(asBoolProperty(condition), nullptr) << "actions must not write through it";
}

TEST(Binding, LabelTextFollowsLineEditTextAtOnceAndOnEveryChange) {
  TextOwner lineEdit{"처음"}, label;
  // Binding copies the source value at once, before any change is published.
  ASSERT_TRUE(label.property->SetSource(asSource(lineEdit.property)));
  EXPECT_EQ(label.text, "처음");
  lineEdit.type("둘째");
  EXPECT_EQ(label.text, "둘째");
  EXPECT_EQ(label.property->Source(), PropertyValue(asSource(lineEdit.property)));
}

TEST(Binding, RebindingOrUnbindingStopsThePreviousSourceWhateverItsKind) {
  TextOwner target;
  auto s1Property = std::make_shared<TextOwner>();
  auto s1Expression = std::make_shared<TestExpression>();
  s1Expression->value = "e1";
  struct Case {
    const char* name;
    PropertyValue firstSource;
    std::function<void()> changeFirstSource;
    PropertyValue secondSource;
  };
  auto s2 = std::make_shared<TestExpression>();
  s2->value = "s2";
  const Case cases[] = {
      {"property, then expression", asSource(s1Property->property), [&] { s1Property->type("late"); }, s2},
      {"expression, then expression", s1Expression, [&] { s1Expression->set("late"); }, s2},
      {"property, then none", asSource(s1Property->property), [&] { s1Property->type("late"); }, PropertyValue()},
      {"expression, then binding path", s1Expression, [&] { s1Expression->set("late"); }, "Model.Name"},
  };
  // The same target is reused, so each case binds twice: the first source, then the second. The
  // second may be an expression, none or a text path.
  for (const Case& c : cases) {
    ASSERT_TRUE(target.property->SetSource(c.firstSource)) << c.name;
    ASSERT_TRUE(target.property->SetSource(c.secondSource)) << c.name;
    // Captured after the rebind, so changing the first source must leave the text exactly as it
    // was.
    const std::string afterRebind = target.text;
    c.changeFirstSource();
    EXPECT_EQ(target.text, afterRebind) << c.name << ": the old source still reaches the property";
    EXPECT_EQ(target.property->Source(), c.secondSource) << c.name;
  }
  const std::string unbound = target.text;
  s2->set("s2 again");
  // The last case bound the target to "Model.Name", a string. A change of s2, the earlier source,
  // must not reach the target.
  EXPECT_EQ(target.text, unbound) << "the last binding was to a path, which binds nothing";
}

TEST(Binding, CyclesAreRefusedAndLeaveTheOldBinding) {
  TextOwner a{"a"}, b{"b"}, c{"c"};
  ASSERT_TRUE(a.property->SetSource(asSource(b.property)));
  // A now follows B, and B follows C.
  ASSERT_TRUE(b.property->SetSource(asSource(c.property)));

  struct Case {
    const char* name;
    TextOwner& target;
    TextOwner& source;
  };
  // Each binding would close a loop: B follows A while A follows B; C follows A while A follows B
  // and B follows C; A follows itself.
  const Case cases[] = {
      {"direct: B follows A", b, a},
      {"through a chain: C follows A", c, a},
      {"itself", a, a},
  };
  for (const Case& cs : cases) {
    const PropertyValue before = cs.target.property->Source();
    auto result = cs.target.property->SetSource(asSource(cs.source.property));
    ASSERT_FALSE(result) << cs.name;
    EXPECT_EQ(result.error().Message(), "source cycle") << cs.name;
    EXPECT_EQ(cs.target.property->Source(), before) << cs.name;
  }
  // C's change travels through B to A, so the refused bindings left the chain whole.
  c.type("still bound");
  EXPECT_EQ(a.text, "still bound") << "refused bindings must not detach the existing chain";
  // checkPropertySource reports an error when the target already appears along the source's chain
  // of property sources.
  EXPECT_TRUE(checkPropertySource(*c.property, asSource(a.property)).error()) << "C following A closes the chain";
  EXPECT_FALSE(checkPropertySource(*a.property, asSource(c.property)).error()) << "A following C does not";
  EXPECT_FALSE(checkPropertySource(*c.property, std::make_shared<TestExpression>()).error())
      << "only property sources are checked";
}

TEST(Binding, UnsupportedSourcesAreRefusedWithTheirTexts) {
  Owner general{"x"};
  BoolOwner flag;
  struct Case {
    PropertyValue source;
    const char* boolText;
  };
  // The general property refuses each of these with one fixed text. The bool property's refusal
  // names the value and its type.
  const Case cases[] = {
      {true, "invalid source: \"true\" of type bool"},
      {std::int64_t{5}, "invalid source: \"5\" of type int64"},
      {std::shared_ptr<Image>(), "invalid source: \"<nil>\" of type Image"},
  };
  for (const Case& c : cases) {
    auto refused = general.general()->SetSource(c.source);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Message(), "invalid source type");
    auto boolRefused = flag.property()->SetSource(c.source);
    ASSERT_FALSE(boolRefused);
    EXPECT_EQ(boolRefused.error().Message(), c.boolText);
  }
}

TEST(Binding, AFailedFirstCopyKeepsTheOldBinding) {
  Owner target{"x"};
  auto property = target.general();
  auto old = std::make_shared<TestExpression>();
  old->value = "old";
  // The source's current value "old" is copied at once through the Owner's setter.
  ASSERT_TRUE(property->SetSource(old));
  auto refusedSource = std::make_shared<TestExpression>();
  refusedSource->value = "refused";
  target.failNextSet = newError("no");
  // The first copy from the new source fails in the setter, so the binding is refused as a whole.
  ASSERT_FALSE(property->SetSource(refusedSource));
  EXPECT_EQ(property->Source(), PropertyValue(std::shared_ptr<Expression>(old)));
  // The old expression still drives the target after the refused rebind.
  old->set("old, changed");
  EXPECT_EQ(target.value, PropertyValue("old, changed"));

  BoolOwner flag;
  auto flagProperty = flag.property();
  BoolOwner condition;
  // The bool case: the first copy fails and no earlier source exists, so Source stays none.
  flag.failNextSet = newError("no");
  auto result = flagProperty->SetSource(asSource(condition.property()));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Message(), "no");
  EXPECT_EQ(flagProperty->Source(), PropertyValue());
}

TEST(BoolProperty, SetTakesBoolsOnlyAndAlwaysCallsTheSetter) {
  BoolOwner flag;
  auto property = flag.property();
  // Unlike the general property, the bool setter runs even when the value is unchanged, so written
  // holds two entries.
  ASSERT_TRUE(property->Set(false));
  ASSERT_TRUE(property->Set(false));
  EXPECT_EQ(flag.written, (std::vector<bool>{false, false}));
  // A string is refused before the setter runs, which is why written keeps two entries.
  auto refused = property->Set("true");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Message(), "invalid value: \"true\" of type string");
  EXPECT_EQ(flag.written.size(), 2u);
  EXPECT_FALSE(property->Validatable());
  EXPECT_FALSE(property->SetValidator(nullptr));
}

TEST(BoolProperty, FollowsConditionsAndTheBoolValuesOfExpressions) {
  BoolOwner target, other;
  auto property = target.property();
  auto condition = other.property();
  // Set directly, without publishing; SetSource's first copy must still read true.
  other.on = true;
  ASSERT_TRUE(property->SetSource(asSource(condition)));
  EXPECT_TRUE(target.on);
  other.flip();
  EXPECT_FALSE(target.on);

  auto expression = std::make_shared<TestExpression>();
  expression->value = "not a bool";
  // An expression is accepted even when its value is not a bool. Such values are skipped, so
  // target keeps false until a bool arrives.
  ASSERT_TRUE(property->SetSource(expression)) << "a non-bool value is skipped, not refused";
  EXPECT_FALSE(target.on);
  expression->set(true);
  EXPECT_TRUE(target.on);
  expression->set(std::int64_t{0});
  EXPECT_TRUE(target.on) << "non-bool values are not copied";
  // The condition was replaced by the expression, so its change no longer reaches target.
  other.flip();
  EXPECT_TRUE(target.on) << "the old condition was detached";

  BoolOwner a, b;
  auto pa = a.property(), pb = b.property();
  ASSERT_TRUE(pa->SetSource(asSource(pb)));
  EXPECT_EQ(pb->SetSource(asSource(pa)).error().Message(), "source cycle");
}

// Covers both orders of destruction: the target going first, and the source's owner going first
// while its property is still held.
TEST(Binding, DestroyingEitherSideEndsTheBindingSafely) {
  auto source = std::make_unique<TextOwner>();
  auto target = std::make_unique<TextOwner>();
  ASSERT_TRUE(target->property->SetSource(asSource(source->property)));
  target.reset();
  source->type("nobody listens");  // the destroyed target detached itself
  // Destroying the target removed its handler from the source's event.
  EXPECT_FALSE(source->changed.Event().HasHandlers());

  auto target2 = std::make_unique<TextOwner>();
  auto owner = std::make_unique<TextOwner>();
  ASSERT_TRUE(target2->property->SetSource(asSource(owner->property)));
  // kept holds the property object alive, but the event it published through belonged to the owner
  // and dies with it.
  std::shared_ptr<Property> kept = owner->property;
  owner.reset();  // the source's owner and its event go first
  ASSERT_TRUE(target2->property->SetSource(PropertyValue()));  // detaching must not touch the freed event
}

// A window stand-in that registers one property of each kind in its table,
// as windows do; the table goes with it.
struct WindowDouble {
  // Registers a general property, a bool property and a read-only bool property. The read-only
  // "Focused" reads enabled through its getter.
  WindowDouble() {
    properties.MustRegisterProperty("Text", NewProperty([this] { return text; },
                                                        [this](const PropertyValue& v) {
                                                          text = v;
                                                          textChanged.Publish();
                                                          return Ok();
                                                        },
                                                        textChanged.Event()));
    properties.MustRegisterProperty("Enabled", NewBoolProperty([this] { return enabled; },
                                                               [this](bool v) -> Result<void> {
                                                                 enabled = v;
                                                                 enabledChanged.Publish();
                                                                 return Ok();
                                                               },
                                                               enabledChanged.Event()));
    properties.MustRegisterProperty("Focused", NewReadOnlyBoolProperty([this] { return enabled; }, focusedChanged.Event()));
  }
  PropertyValue text = std::string("text");
  bool enabled = true;
  EventPublisher textChanged, enabledChanged, focusedChanged;
  PropertyTable properties;
};

TEST(PropertyOwnerGone, PropertiesKeptByOthersTurnInertWhenTheirWindowGoes) {
  // Static, so the storage outlives every local of this test, including the properties that
  // referred into the window.
  static testing::PoisonedStorage<WindowDouble> storage;
  WindowDouble* window = storage.make();
  const std::shared_ptr<Property> text = window->properties.Property("Text");
  const std::shared_ptr<Property> enabled = window->properties.Property("Enabled");
  const std::shared_ptr<Property> focused = window->properties.Property("Focused");
  TextOwner source("from elsewhere");
  // Bindings run in both directions here: the window's text follows a source, and another text and
  // a bool follow the window's properties.
  ASSERT_TRUE(text->SetSource(asSource(source.property)));  // the window's text follows another
  TextOwner follower;
  ASSERT_TRUE(follower.property->SetSource(asSource(text)));  // another follows the window's text
  BoolOwner flag;
  auto flagProperty = flag.property();
  ASSERT_TRUE(flagProperty->SetSource(asSource(enabled)));
  ASSERT_EQ(follower.text, "from elsewhere");

  storage.destroy();  // its bytes are poisoned: any read through the properties shows

  struct Case {
    const char* name;
    std::shared_ptr<Property> property;
    PropertyValue read;
    bool bindable;  // "Focused" never was
  };
  const Case cases[] = {
      {"Text", text, PropertyValue(), true}, {"Enabled", enabled, false, true}, {"Focused", focused, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.property->Get(), c.read);
    EXPECT_EQ(c.property->Value(), c.read);
    EXPECT_TRUE(c.property->ReadOnly());
    int published = 0;
    EventSubscription watching = c.property->Changed().Subscribe([&] { ++published; });
    // Unbinding succeeds on the formerly writable Text and Enabled. It fails on Focused, which was
    // read-only from the start.
    EXPECT_EQ(static_cast<bool>(c.property->SetSource(PropertyValue())), c.bindable) << "unbinding an inert property";
    EXPECT_EQ(c.property->Source(), PropertyValue());
    EXPECT_EQ(published, 0);
  }
  // The inert bool property, seen as a condition, reports unsatisfied.
  EXPECT_FALSE(dynamic_cast<Condition&>(*enabled).Satisfied());
  // Writes and new bindings are refused with the owner-gone error rather than reaching the
  // poisoned bytes.
  EXPECT_EQ(text->Set("new").error().Message(), "property owner is gone");
  EXPECT_EQ(enabled->Set(true).error().Message(), "property owner is gone");
  EXPECT_EQ(text->SetSource(asSource(source.property)).error().Message(), "property owner is gone");

  source.type("later");  // the gone window's text followed it
  EXPECT_FALSE(source.changed.Event().HasHandlers()) << "the binding ended with the window";
  // The inert text can still serve as a source. Its none value is copied into follower, whose
  // setter turns it into empty text.
  ASSERT_TRUE(follower.property->SetSource(asSource(text))) << "the chain of sources is still walkable";
  EXPECT_EQ(follower.text, "");
}

TEST(PropertyOwnerGone, ATableMakesItsPropertiesInertOnceAndClearForgetsThem) {
  Owner owner("kept");
  PropertyTable table;
  auto text = owner.general();
  table.MustRegisterProperty("Text", text);
  // Calling OwnerGone twice must be harmless. The owner is still alive, yet its registered
  // property now reads none.
  table.OwnerGone();
  table.OwnerGone();
  EXPECT_EQ(text->Get(), PropertyValue());
  EXPECT_EQ(table.Property("Text"), text) << "the registration stays";
  table.Clear();
  EXPECT_EQ(table.Property("Text"), nullptr);
  // Once the table has been cleared, the same name can be registered again. The new property reads
  // the live value.
  table.MustRegisterProperty("Text", owner.general());  // the owner registers anew
  EXPECT_EQ(table.Property("Text")->Get(), PropertyValue("kept"));
}

TEST(PropertyTable, RegistersOnceAndRefusesProgrammingErrors) {
  PropertyTable table;
  Owner owner;
  auto text = owner.general();
  table.MustRegisterProperty("Text", text);
  EXPECT_EQ(table.Property("Text"), text);
  EXPECT_EQ(table.Property("Missing"), nullptr);

  struct Case {
    const char* name;
    std::shared_ptr<Property> property;
    const char* fault;
  };
  // A null property is refused before the duplicate check, even under the name that is already
  // taken.
  const Case cases[] = {
      {"Other", nullptr, "property must not be nil"},
      {"Text", owner.general(), "property already registered"},
      {"Text", nullptr, "property must not be nil"},
  };
  for (const Case& c : cases) {
    try {
      // MustRegisterProperty throws a Fault for these errors; reaching the next line means no
      // fault was thrown.
      table.MustRegisterProperty(c.name, c.property);
      ADD_FAILURE() << "no fault for " << c.fault;
    } catch (const Fault& fault) {
      EXPECT_STREQ(fault.what(), c.fault);
    }
  }
  // The refused registrations changed nothing in the table.
  EXPECT_EQ(table.Property("Text"), text) << "the first registration stays";
  EXPECT_EQ(table.Property("Other"), nullptr);
}

}  // namespace
}  // namespace tessel
