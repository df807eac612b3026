// Card texts in the scripts written with spaces between words, with markup
// between and inside the words, in every card font, at sizes and in boxes
// that make them wrap and shrink. Generated from a fixed seed: the same list
// every time.

export interface CorpusCase {
  name: string;
  text: string;
  /** The element's font; "" for none. */
  font: string;
  fontSize: string;
  justification: string;
  box: { width: number; height: number };
}

const WORDS: Record<string, string[]> = {
  english: [
    "Deal",
    "3",
    "damage",
    "to",
    "a",
    "goblin",
    "whenever",
    "it",
    "attacks.",
    "Draw",
    "two",
    "cards",
    "well-known",
    "and/or",
    "(once",
    "per",
    "turn)",
    "—",
    "“quoted”",
    "50%",
    "$5,",
    "e.g.",
    "co-op:",
  ],
  accented: ["Ça", "coûte", "économie", "Größe", "Straße", "żółć", "Điện", "thoại", "naïve", "Ångström", "señor"],
  greek: ["Ρίξε", "δύο", "κάρτες", "όταν", "ο", "εχθρός", "επιτίθεται.", "Ζημιά:", "(μία", "φορά)"],
  cyrillic: ["Возьмите", "две", "карты,", "когда", "противник", "атакует.", "Урон:", "«щит»", "ёж", "Їжак"],
  hebrew: ["שחק", "קלף", "אחד", "בכל", "תור.", "נזק", "לאויב", "3", "(פעם", "בתור)", "״מגן״", "שָׁלוֹם"],
  arabic: ["اسحب", "بطاقتين", "عندما", "يهاجم", "العدو.", "ضرر", "٣", "(مرة", "كل", "دور)", "«درع»", "مَرْحَبًا"],
  armenian: ["Քաշեք", "երկու", "քարտ", "երբ", "թշնամին", "հարձակվում"],
  georgian: ["აიღეთ", "ორი", "ბარათი", "როცა", "მტერი", "უტევს."],
  devanagari: ["दो", "कार्ड", "खींचें", "जब", "दुश्मन", "हमला", "करे।"],
  thai: ["จั่วการ์ดสองใบ", "เมื่อศัตรูโจมตี", "ได้รับความเสียหาย", "3", "แต้ม"],
  mixed: ["Draw", "שחק", "two", "קלף", "cards", "אחד", "HP", "10", "שלום", "world", "اسحب", "Roll"],
};

// Markup between words and, glued, inside them.
const MARKUP = [
  "{b}",
  "{i}",
  "{n}",
  "{fs2}",
  "{fs0.5}",
  "{fs1}",
  "{$fire}",
  "{h#ffff00ff}",
  "{u#ff0000ff}",
  "{#ff0000}",
  "{bo2}",
  "{bo0}",
  "{bo#00ff00}",
  "{Cost}",
  "{fs}",
];

const FONTS = ["", "Roboto", "Roboto Serif", "Source Code Pro", "Lobster", "Pacifico"];
const JUSTIFICATIONS = ["top-left", "middle-center", "bottom-right", "center", "top-right"];

function seeded(seed: number) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function text(words: string[], count: number, random: () => number, withMarkup: boolean): string {
  const pick = <T>(list: T[]) => list[Math.floor(random() * list.length)];
  const out: string[] = [];
  for (let i = 0; i < count; i++) {
    let word = pick(words);
    if (withMarkup && random() < 0.25) {
      const command = pick(MARKUP);
      const where = random();
      if (where < 0.4) out.push(command);
      else if (where < 0.7 && [...word].length > 1) {
        // Inside the word: the two halves touch.
        const letters = [...word];
        const cut = 1 + Math.floor(random() * (letters.length - 1));
        word = letters.slice(0, cut).join("") + command + letters.slice(cut).join("");
      } else word = word + command;
    }
    out.push(word);
    // Now and then two spaces, or a line feed.
    if (random() < 0.04) out.push("");
    if (withMarkup && random() < 0.03) out.push("\n");
  }
  return out.join(" ");
}

export function corpus(): CorpusCase[] {
  const random = seeded(28);
  const cases: CorpusCase[] = [];
  for (const [script, words] of Object.entries(WORDS)) {
    for (const [count, withMarkup] of [
      [4, false],
      [12, true],
      [30, false],
      [30, true],
      [70, true],
    ] as const) {
      const font = FONTS[Math.floor(random() * FONTS.length)];
      const fontSize = String(10 + Math.floor(random() * 40));
      const box = { width: 40 + Math.floor(random() * 300), height: 20 + Math.floor(random() * 200) };
      const justification = JUSTIFICATIONS[Math.floor(random() * JUSTIFICATIONS.length)];
      cases.push({
        name: `${script}, ${count} words${withMarkup ? " with markup" : ""}, ${font || "no font"} ${fontSize}, box ${box.width}x${box.height}`,
        text: text(words, count, random, withMarkup),
        font,
        fontSize,
        justification,
        box,
      });
    }
  }
  return cases;
}
