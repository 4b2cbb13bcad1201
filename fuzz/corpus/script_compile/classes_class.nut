class Foo </ tag = "t", n = 1 /> {
    x = 1
    static y = [2]
    </ hidden = true />
    function m(a) { return x }
    constructor(v) { x = v }
    ["k" + 1] = 3
    z = null;
}
class a.b.Bar extends Foo {}
local c = class extends ::Foo {}
