// _newslot: t.k <- v on a table whose own key k is missing, found in its delegate; the VM makes
// no slot and ignores the result.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
log <- ""
stash <- {}

nsd <- { shared = 0,
         _newslot = function(k, v) { ::log += k + ":" + typeof v + " on " + this.id + ";"
                                     ::stash[k] <- v; return "ignored" } }
t <- delegate nsd : { id = "t", have = 1 }
t.fresh <- 5
row("missing key calls _newslot", log)
row("the VM made no slot", "fresh" in t)
row("the value was passed", stash.fresh)
log = ""
t.have <- 2
row("existing own key is a plain new slot", t.have + " log '" + log + "'")
log = ""
// A key found only in the delegate is still missing from t itself.
t.shared <- 7
row("key only in the delegate", log + " " + t.shared)
log = ""
function t::method() { return 1 }
row("function t::m() goes through _newslot", log)
row("null key keeps its error", tryIt(function() { t[null] <- 1 }))
row("plain = on a missing key does not call it", tryIt(function() { t.other = 1 }))

// Through a chain of delegates (reference 8: unconfirmed for chained delegates).
log = ""
t2 <- delegate (delegate nsd : { id = "mid" }) : { id = "t2" }
t2.deep <- 1
row("found through the delegate's delegate", log)

log = ""
own <- { _newslot = function(k, v) { ::log = "own" } }
own.k <- 3
row("own _newslot is no metamethod", own.k + " log '" + log + "'")

thrower <- delegate { _newslot = function(k, v) { throw "no slots for " + k } } : {}
row("error inside propagates", tryIt(function() { thrower.a <- 1 }))
row("and nothing was made", "a" in thrower)

class WithNewSlot { function _newslot(k, v) { ::log = "instance" } }
row("instances refuse <- regardless",
    tryIt(function() { local i = WithNewSlot(); i.x <- 1 }))
