// The design system's style sheet comes first, the page's own rules after it.
import './ui/design-system.css';
import './page.css';
import { render } from 'preact';
import { PageRoot } from './app/PageRoot';

render(<PageRoot />, document.getElementById('root')!);
