// The help centre's content: seven topics, each with its sections. Pure data,
// compiled into the page; nothing is loaded or stored.

export type HelpIcon =
  | "sparkles"
  | "folder"
  | "idCard"
  | "layout"
  | "type"
  | "dices"
  | "share"
  | "palette"
  | "printer"
  | "image"
  | "move"
  | "settings";

export interface HelpBox {
  title: string;
  /** One line, or a short bulleted list. */
  text?: string;
  items?: string[];
  /** A tinted box in place of the plain one. */
  tint?: "blue" | "green";
}

export interface HelpStep {
  title: string;
  icon: HelpIcon;
  items: string[];
}

export interface HelpContent {
  heading: string;
  lead?: string;
  tagline?: { icon: HelpIcon; text: string };
  /** Shown two to a row. */
  boxes?: HelpBox[];
  /** A numbered path in place of the boxes. */
  timeline?: HelpStep[];
  tip?: { label: string; text: string };
}

export interface HelpSection {
  id: string;
  title: string;
  content: HelpContent;
}

export interface HelpTopic {
  id: string;
  title: string;
  sections: [HelpSection, ...HelpSection[]];
}

export const helpTopics: HelpTopic[] = [
  {
    id: "overview",
    title: "Overview",
    sections: [
      {
        id: "introduction",
        title: "Introduction",
        content: {
          heading: "Welcome to the Ombrelvistan!",
          lead: "Ombrelvistan is where you create and manage the cards of your own card games, from the first idea to the printed deck.",
          tagline: { icon: "sparkles", text: "Everything your game needs, in one place." },
          boxes: [
            { title: "Design Tools", text: "Lay out every card with positioned text, images, colours and borders." },
            {
              title: "Customisation",
              items: ["Layouts of any size", "Styled text and inline symbols", "Images and design elements"],
            },
            {
              title: "Category Management",
              text: "Group cards in categories; child categories start from their parent's fields and layouts.",
            },
            {
              title: "Card Table",
              text: "Shuffle, draw and turn over your cards on a simulated table to try your game out.",
            },
          ],
          tip: {
            label: "Tip:",
            text: "Start with a few sample cards to get a feel for categories, layouts and the card viewer.",
          },
        },
      },
      {
        id: "getting-started",
        title: "Getting Started",
        content: {
          heading: "Your Card Game Creation Journey",
          lead: "Six steps take you from an empty project to a finished deck.",
          timeline: [
            {
              title: "Category Setup",
              icon: "folder",
              items: ["Create a category for a kind of card", "Add the fields its cards fill in"],
            },
            {
              title: "Card Creation",
              icon: "idCard",
              items: ["Add cards to the category", "Fill in each card's data"],
            },
            {
              title: "Layout Design",
              icon: "layout",
              items: ["Add layout elements", "Bind them to the category's fields", "Move and resize them on the card"],
            },
            {
              title: "Text Refinement",
              icon: "type",
              items: ["Back in the card viewer, edit texts with the text editor", "Add symbols and in-text commands"],
            },
            { title: "Card Table Simulation", icon: "dices", items: ["Try your cards out on the card table"] },
            {
              title: "Finalization & Sharing",
              icon: "share",
              items: [
                "On the print page, choose the print settings and how many copies of each card, then print",
                "On the settings page, make a share code, set your layout defaults and pick a theme",
              ],
            },
          ],
          tip: {
            label: "Designer's Tip:",
            text: "Build one card completely before making the rest; its layout then serves every card of its category.",
          },
        },
      },
    ],
  },
  {
    id: "card-viewer",
    title: "Card Viewer",
    sections: [
      {
        id: "overview",
        title: "Card Viewer Overview",
        content: {
          heading: "Card Viewer: Your Design Window",
          lead: "The card viewer shows all of a card's data and lets you edit it, next to a rendering of the card.",
          boxes: [
            { title: "All Data at Hand", text: "Name, description and every field value of the card in one form." },
            { title: "Live Rendering", text: "The card's picture updates immediately as you edit." },
          ],
          tip: {
            label: "Pro Tip:",
            text: "Use the search and the category filter to find a card quickly in a large project.",
          },
        },
      },
      {
        id: "text-editor",
        title: "Text Editor",
        content: {
          heading: "Powerful Text Formatting",
          lead: "The text editor styles the text of your cards.",
          boxes: [
            { title: "Bold and Italic", text: "Emphasise any run of characters." },
            {
              title: "Size and Colour",
              items: ["Change the font size of any run of characters", "Colour words and phrases"],
            },
          ],
          tip: { label: "Pro Tip:", text: "Select text first, then apply a style to just that part." },
        },
      },
      {
        id: "symbols",
        title: "Symbol Integration",
        content: {
          heading: "Dynamic Symbol Management",
          lead: "Symbols are small images that sit inside your card text.",
          boxes: [
            {
              title: "Inline Symbols",
              text: "Insert symbols anywhere in a card's text; they are drawn inline within text elements.",
            },
            {
              title: "Easy Changes",
              items: ["Modify symbols through the text editor", "Remove them like any other text"],
            },
          ],
          tip: {
            label: "Pro Tip:",
            text: "Keep your game's icons in the symbol library so every card uses the same ones.",
          },
        },
      },
    ],
  },
  {
    id: "categories",
    title: "Category Management",
    sections: [
      {
        id: "category-overview",
        title: "Understanding Card Categories",
        content: {
          heading: "Powerful Card Categorization",
          lead: "Categories organise your card types in a hierarchy, and give every card of a type the same fields.",
          boxes: [
            { title: "Consistent Fields", text: "Every card of a category fills in the same fields." },
            { title: "Manage Freely", items: ["Add categories", "Rename them", "Delete them"] },
          ],
          tip: {
            label: "Pro Tip:",
            text: "Make one category per kind of card in your game, such as units, spells or events.",
          },
        },
      },
      {
        id: "category-elements",
        title: "Category Elements",
        content: {
          heading: "Unified Category Components",
          lead: "A category's layout elements are shared by all cards of that category.",
          boxes: [
            { title: "One Layout", text: "Every card of the category is drawn with the same elements." },
            { title: "One Change", text: "Change an element once and all of the category's cards follow." },
          ],
          tip: {
            label: "Pro Tip:",
            text: "Bind elements to fields so that each card shows its own values in a shared design.",
          },
        },
      },
      {
        id: "category-inheritance",
        title: "Category Inheritance",
        content: {
          heading: "Hierarchical Design Propagation",
          lead: "A child category starts from its parent.",
          boxes: [
            {
              title: "A Head Start",
              items: ["The parent's fields", "The parent's layout elements", "The parent's layouts"],
            },
            { title: "Your Own Touch", text: "A child may override inherited elements with its own." },
          ],
          tip: { label: "Pro Tip:", text: "Set up the parent category fully before you create its children." },
        },
      },
    ],
  },
  {
    id: "layout-editor",
    title: "Layout Editor",
    sections: [
      {
        id: "layout-design",
        title: "Designing Card Layouts",
        content: {
          heading: "Intuitive Layout Customization",
          lead: "In the layout editor you arrange a card's elements right on its preview.",
          boxes: [
            { title: "Drag to Move", text: "Move elements by dragging them." },
            {
              title: "Drag to Resize",
              text: "Resize elements by dragging their edges and corners; hover and selection highlights show what you are working on.",
            },
          ],
          tip: {
            label: "Pro Tip:",
            text: "Lock an element once it is in place so it stays put while you work on the others.",
          },
        },
      },
      {
        id: "drag-drop-vs-manual-entry",
        title: "Drag and Drop vs Manual Entry",
        content: {
          heading: "Flexible Design Approaches",
          lead: "Place elements the way that suits the task.",
          boxes: [
            {
              title: "Drag and Drop",
              text: "Quick visual changes: drag elements where they look right.",
              tint: "blue",
            },
            { title: "Manual Entry", text: "Exact results: type positions and sizes in numbers.", tint: "green" },
          ],
        },
      },
      {
        id: "layout-settings",
        title: "Layout Settings",
        content: {
          heading: "Comprehensive Layout Customization",
          lead: "A layout's settings hold its size, margin and background colour.",
          boxes: [
            { title: "Size", text: "The width and height of the card." },
            {
              title: "Margin and Background",
              items: [
                "The margin: the bleed added around a card rendered with bleed",
                "The background colour of the card",
              ],
            },
          ],
          tip: { label: "Pro Tip:", text: "Set the size first: element positions are measured on the card." },
        },
      },
      {
        id: "element-editor",
        title: "Element Editor",
        content: {
          heading: "Advanced Element Management",
          lead: "The element editor sets every detail of the selected element.",
          boxes: [
            { title: "Position and Size", text: "Exact numbers for where the element sits and how big it is." },
            { title: "Value", text: "A fixed value, or the value of one of the card's fields." },
            { title: "Justification", text: "How text sits inside its element." },
            { title: "Drawing Order", text: "Which elements are drawn above the others." },
          ],
          tip: { label: "Pro Tip:", text: "Use a field-based value for anything that differs from card to card." },
        },
      },
    ],
  },
  {
    id: "print-section",
    title: "Print",
    sections: [
      {
        id: "print-options",
        title: "Professional Printing Solutions",
        content: {
          heading: "High-Quality Card Printing",
          lead: "Export your cards, many at once, in the format you need.",
          tagline: { icon: "printer", text: "PDF, PNG and ZIP." },
          boxes: [
            { title: "PDF", text: "Sheets of cards, ready for the printer." },
            { title: "Images", items: ["Sheets as PNG images in a ZIP", "One PNG per card in a ZIP"] },
          ],
          tip: { label: "Pro Tip:", text: "A PDF keeps every sheet in one file, which most print shops prefer." },
        },
      },
      {
        id: "print-settings",
        title: "Print Settings",
        content: {
          heading: "Precise Printing Configuration",
          lead: "The print page sets how your cards are laid out on the sheets.",
          boxes: [
            { title: "Sizes", items: ["Page size", "Card size", "Margins and spacing"] },
            { title: "Quality and Borders", items: ["Resolution in dots per inch", "Border width and colour"] },
          ],
          tip: { label: "Pro Tip:", text: "Check the card size against your sleeves before printing a whole deck." },
        },
      },
      {
        id: "print-orders",
        title: "Print Orders",
        content: {
          heading: "Efficient Deck Production",
          lead: "Decide how many copies of each card your deck needs.",
          boxes: [
            { title: "Quantities", text: "A quantity per card sets how many copies of it are printed." },
            { title: "Whole Decks", text: "Print the complete deck in one go." },
          ],
          tip: { label: "Pro Tip:", text: "Give a higher quantity to the cards a player needs several of." },
        },
      },
      {
        id: "print-preview",
        title: "Print Preview",
        content: {
          heading: "Visualize Before Printing",
          lead: "The preview shows the sheets exactly as they will be printed.",
          boxes: [
            { title: "Check Colours", text: "See how your colours come out on the sheet." },
            { title: "Check Positions", text: "Make sure every card sits where it should." },
          ],
          tip: { label: "Pro Tip:", text: "Look at the preview after every change to the print settings." },
        },
      },
    ],
  },
  {
    id: "card-table",
    title: "Card Table",
    sections: [
      {
        id: "card-table-overview",
        title: "Game Simulation Environment",
        content: {
          heading: "Interactive Card Simulation Platform",
          lead: "The card table lets you play with your project's cards before anything is printed.",
          boxes: [
            { title: "Draw", text: "Draw cards from the shuffled deck." },
            { title: "Play", items: ["Move cards around the table", "Choose a background for the table"] },
          ],
          tip: { label: "Pro Tip:", text: "Play a few rounds on the table to find rules and cards that need work." },
        },
      },
      {
        id: "card-interaction",
        title: "Card Interaction Mechanics",
        content: {
          heading: "Dynamic Card Manipulation",
          lead: "Handle the cards as you would on a real table.",
          tagline: { icon: "move", text: "Click, drag, flip." },
          boxes: [
            { title: "Drawing", items: ["Click the deck to draw a card", "The deck shows how many cards remain"] },
            { title: "Handling", items: ["Drag cards freely", "Click a card to turn it over"] },
          ],
          tip: { label: "Pro Tip:", text: "Turn cards face down to try out hidden information in your game." },
        },
      },
      {
        id: "table-backgrounds",
        title: "Game Field Customization",
        content: {
          heading: "Immersive Background Environments",
          lead: "Give the table the look of your game.",
          boxes: [
            { title: "Your Own Background", text: "Load any image as the table's background." },
            { title: "Plain Table", text: "Or keep the plain background." },
          ],
          tip: {
            label: "Pro Tip:",
            text: "An image of your game board makes the simulation feel like the real thing.",
          },
        },
      },
    ],
  },
  {
    id: "settings",
    title: "Settings",
    sections: [
      {
        id: "app-configuration",
        title: "Customizing Your Experience",
        content: {
          heading: "Comprehensive App Configuration",
          lead: "The settings page holds the application's preferences.",
          tagline: { icon: "settings", text: "Make the application your own." },
          boxes: [
            {
              title: "Your Project",
              items: ["Syncing and sharing", "Exporting the project to a file", "Deleting the project"],
            },
            { title: "Your Preferences", items: ["Defaults for new layouts", "The colour theme"] },
          ],
          tip: { label: "Pro Tip:", text: "Export your project now and then to keep a copy of it." },
        },
      },
      {
        id: "share-codes",
        title: "Share Codes",
        content: {
          heading: "Project Sharing Made Simple",
          lead: "A share code transfers a whole project to someone else.",
          boxes: [
            { title: "Whole Projects", text: "Everything in the project travels with its code." },
            { title: "Logged In", text: "Making a share code requires being logged in." },
          ],
          tip: {
            label: "Pro Tip:",
            text: "Send the code to your fellow designers so that they can import the project.",
          },
        },
      },
      {
        id: "default-layout-settings",
        title: "Default Layout Settings",
        content: {
          heading: "Consistent Layout Defaults",
          lead: "Set the starting values of every new layout.",
          tagline: { icon: "palette", text: "Kept on this computer, for all projects." },
          boxes: [
            { title: "Size", items: ["Default height", "Default width"] },
            { title: "Look", items: ["Default margin", "Default corner roundness", "Default background colour"] },
          ],
          tip: { label: "Pro Tip:", text: "Match the defaults to your usual card size so new layouts start right." },
        },
      },
    ],
  },
];
