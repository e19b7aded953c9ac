#!/usr/bin/env python3
"""Writes the tokenizer test corpus: deterministic, varied strings (one JSON
string per line) covering English, Indic scripts, the rupee sign, emoji,
code, odd whitespace, Indian digit grouping and chat markers."""
import json
import random
import sys

rng = random.Random(20240611)

ENGLISH = [
    "The quick brown fox jumps over the lazy dog.",
    "Revenue grew 18% year-on-year while margins contracted by 120 bps.",
    "Management guided for capex of Rs 1,200 crore over FY25-FY27.",
    "I'LL be there; don't worry, we've got it. She's here, they're not.",
    "Order book stands at ₹42,350 crore, 3.2x FY24 revenue.",
    "Promoter pledging rose to 37.5% — a red flag for minority shareholders.",
    "What's the EBITDA margin? It's 14.7%, isn't it?",
    "Debt-to-equity of 0.45x; interest coverage 6.8x; ROCE 21.3%.",
    "hello world", "HELLO WORLD", "Hello, World!", "e-mail: investor.relations@example.co.in",
    "https://www.nseindia.com/get-quotes/equity?symbol=DIXON&series=EQ",
    "U.S.A. vs. U.K.: a comparison (2023-24).", "naïve café résumé coöperate façade",
    "Straße Œuvre Ångström ﬁnance ﬂow", "Ｆｕｌｌｗｉｄｔｈ　ｔｅｘｔ １２３", "ΣΊΣΥΦΟΣ σίσυφος İstanbul KELVIN K",
]
HINDI = [
    "भारत का शेयर बाज़ार आज तेज़ी के साथ बंद हुआ।",
    "कंपनी का राजस्व ₹1,23,456 करोड़ रहा।", "निफ्टी 50 में 2.5% की बढ़त दर्ज की गई।",
    "प्रबंधन ने कहा कि मार्जिन में सुधार होगा।", "क्षत्रिय ज्ञान श्री द्वार",
]
INDIC = [
    "தமிழ்நாடு அரசு புதிய கொள்கையை அறிவித்தது.", "বাংলাদেশের অর্থনীতি দ্রুত বাড়ছে।",
    "తెలుగు భాష చాలా అందమైనది.", "ગુજરાતી વેપારીઓ ખૂબ સફળ છે.", "ಕನ್ನಡ ಸಾಹಿತ್ಯ ಶ್ರೀಮಂತವಾಗಿದೆ.",
    "മലയാളം ഭാഷ സംസാരിക്കുന്നു.", "ਪੰਜਾਬੀ ਬੋਲੀ ਮਿੱਠੀ ਹੈ।", "मराठी भाषा महाराष्ट्राची आहे.",
    "ଓଡ଼ିଆ ଭାଷା", "اردو زبان بہت خوبصورت ہے۔", "සිංහල භාෂාව", "संस्कृतम् भाषा",
]
OTHER = [
    "日本の株式市場は上昇した。", "中国经济增长放缓。", "한국 주식 시장", "Привет, мир!", "مرحبا بالعالم",
    "שלום עולם", "ไทย ภาษา", "Tiếng Việt có dấu", "Ελληνικά γράμματα",
]
EMOJI = ["📈", "📉", "🚀", "💰", "🇮🇳", "👍🏽", "👨‍👩‍👧‍👦", "❤️", "🔥", "₹", "✅", "⚠️", "🧑🏾‍💻", "☕", "🏳️‍🌈"]
CODE = [
    "def f(x):\n    return x ** 2  # square\n",
    "for (int i = 0; i < n; ++i) { sum += a[i]; }",
    "SELECT symbol, close FROM bhav WHERE close > 100;",
    "if x != None and y >= 3:\n\tprint(f\"{x=}\")",
    "const re = /^[A-Z]{3,10}$/u; // ticker",
    '{"symbol": "TCS", "price": 3825.45, "tags": ["it", "large-cap"]}',
    "<div class=\"quote\">₹ 1,234.50</div>",
    "fn main() -> Result<(), Box<dyn Error>> { Ok(()) }",
]
SPACES = [" ", "  ", "   ", "\t", "\t\t", "\n", "\r\n", "\n\n", "\r\n\r\n", " \n ", "\u00a0", "\u2003", "\u3000", "\u200b", "    \t"]
MARKERS = ["<|im_start|>", "<|im_end|>", "<|endoftext|>", "</s>", "<s>", "<mask>", "[CLS]", "[SEP]", "[MASK]", "<unk>", "<pad>"]


def indian_number():
    n = rng.randint(0, 10 ** rng.randint(1, 11))
    s = str(n)
    if len(s) > 3:
        head, tail = s[:-3], s[-3:]
        groups = []
        while len(head) > 2:
            groups.insert(0, head[-2:])
            head = head[:-2]
        if head:
            groups.insert(0, head)
        s = ",".join(groups) + "," + tail
    if rng.random() < 0.4:
        s += "." + str(rng.randint(0, 99)).zfill(2)
    prefix = rng.choice(["", "₹", "₹ ", "Rs. ", "INR "])
    suffix = rng.choice(["", " crore", " lakh", " Cr", "%"])
    return prefix + s + suffix


def random_chars():
    pools = [(0x20, 0x7E), (0xA0, 0x24F), (0x900, 0x97F), (0x980, 0xDFF), (0x3040, 0x30FF),
             (0x4E00, 0x4E80), (0x1F300, 0x1F6FF), (0x300, 0x36F), (0x2000, 0x206F), (0xFF00, 0xFF60)]
    lo, hi = rng.choice(pools)
    return "".join(chr(rng.randint(lo, hi)) for _ in range(rng.randint(1, 12)))


def fragment():
    kind = rng.randrange(10)
    if kind == 0:
        return rng.choice(ENGLISH)
    if kind == 1:
        return rng.choice(HINDI)
    if kind == 2:
        return rng.choice(INDIC + OTHER)
    if kind == 3:
        return "".join(rng.choice(EMOJI) for _ in range(rng.randint(1, 3)))
    if kind == 4:
        return rng.choice(CODE)
    if kind == 5:
        return rng.choice(SPACES)
    if kind == 6:
        return indian_number()
    if kind == 7:
        return rng.choice(MARKERS)
    if kind == 8:
        return random_chars()
    words = rng.choice(ENGLISH).split()
    return " ".join(rng.sample(words, min(len(words), rng.randint(1, 5))))


def chat():
    q = rng.choice(ENGLISH + HINDI)
    a = rng.choice(ENGLISH + INDIC)
    return f"<|im_start|>system\nYou are a helpful assistant.<|im_end|>\n<|im_start|>user\n{q}<|im_end|>\n<|im_start|>assistant\n{a}<|im_end|>"


def main():
    out = []
    # Fixed cases first: edge cases that must always be present.
    out += ["", " ", "  ", "\t", "\n", "\r\n", "a", "₹", "🚀", "  leading", "trailing  ", " both ",
            "multiple   spaces   inside", "tabs\tand\ttabs", "line1\r\nline2\r\n", "\n\n\nnewlines\n\n",
            "12,34,56,789", "₹1,00,00,000.00", "1234567890", "3.14159", "-42", "1e10",
            "<|im_start|>", "<|im_end|>", "<|im_start|><|im_end|>", "x<|im_start|>y", "<|im_start",
            "</s></s>", "<s>hi</s>", "<mask>", "a <mask> b", "[CLS] [SEP]", "<unk>",
            "What is ROCE?</s></s>ROCE improved to 21% on better asset turns.",
            "</s></s>", "query</s></s>", "</s></s>document",
            "A" * 300, "ab" * 200, "₹" * 50, " " * 64, "\t" * 20, "🚀" * 30, "क" * 100,
            "supercalifragilisticexpialidocious", "antidisestablishmentarianism",
            "don't can't won't I'm you're he's we've they'll I'd"]
    out += ENGLISH + HINDI + INDIC + OTHER + EMOJI + CODE + SPACES + MARKERS
    while len(out) < 2200:
        r = rng.random()
        if r < 0.08:
            out.append(chat())
        elif r < 0.16:
            q = fragment()
            d = " ".join(fragment() for _ in range(rng.randint(1, 4)))
            out.append(f"{q}</s></s>{d}")
        else:
            sep = rng.choice(["", " ", " ", " ", "\n", "\t", "  ", ", "])
            out.append(sep.join(fragment() for _ in range(rng.randint(1, 6))))
    # Control characters and Unicode spaces between letters and at the end,
    # where white space and control handling meet (after the random part, so
    # that the indices above stay put).
    blanks = list(range(0x00, 0x20)) + list(range(0x7F, 0xA1)) + [
        0x1680, 0x180E, *range(0x2000, 0x200C), 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF]
    out += [f"A{chr(c)}b {chr(c)}" for c in blanks]
    for s in out:
        sys.stdout.write(json.dumps(s, ensure_ascii=False) + "\n")


main()
